#pragma once

#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kolvi {

class ElidedLabel;

// The pieces the skill rows and the library cards share. Every text is shown as it stands.
class SkillCard {
public:
    // The symbol centred on a 30 px rounded tile.
    static QWidget* symbolTile(QWidget* symbol);
    // The name on one line, cut with an ellipsis.
    static ElidedLabel* nameLabel(const QString& name);
    // A small text on a faint capsule (the category chip).
    static QWidget* capsuleLabel(const QString& text);
    // Secondary text wrapped over at most two lines.
    static QLabel* twoLineText(const QString& text);
    // A vertical scroll view over a column of cards, 8 px apart; list receives the column.
    static QScrollArea* scrollingList(QVBoxLayout*& list);
};

} // namespace kolvi
