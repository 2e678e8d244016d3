#pragma once

#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace kolvi {

class ElidedLabel;
class PanelCard;
class PanelScrollArea;

// The pieces the skill rows and the library cards share. Every text is shown as it stands.
class SkillCard {
public:
    struct Parts {
        QWidget* symbol;
        QString name;
        // After the name; none when null.
        QWidget* badge;
        // Under the name, 3 px apart.
        QList<QWidget*> below;
        QWidget* control;
    };

    // Lays the card out: the symbol on its tile, the name and what goes below it taking the width,
    // and the control, all from the top. The name line is "skillName".
    static void layOut(PanelCard* card, const Parts& parts);
    // A small text on a faint capsule (the category chip).
    static QWidget* capsuleLabel(const QString& text);
    // Secondary text wrapped over at most two lines.
    static QLabel* twoLineText(const QString& text);
    // A vertical scroll view over a column of cards, 8 px apart; list receives the column.
    static PanelScrollArea* scrollingList(QVBoxLayout*& list);

private:
    // The symbol centred on a 30 px rounded tile.
    static QWidget* symbolTile(QWidget* symbol);
    // The name on one line, cut with an ellipsis.
    static ElidedLabel* nameLabel(const QString& name);
};

} // namespace kolvi
