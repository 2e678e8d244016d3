#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace kolvi {

class Clock;
class CountBadge;
class PlainButton;

// The header row of a panel page: the back-to-home button, the title, a flexible gap, the page's
// own trailing items and the close button, 16 px in from each side. What back and close do is the
// page's (see PageOpening).
class PanelPageHeader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showsBack = true;
        // The back and close buttons grow under the pointer (1.06 and 1.12).
        bool hoverEffects = true;
        QString closeAccessibleName = QStringLiteral("Close");
        int top = 14;
        int bottom = 6;
        bool darkScheme = true;
    };

    // clock runs the buttons' hover effects.
    PanelPageHeader(const QString& title, Clock& clock, Options options, QWidget* parent = nullptr);
    // A header whose title is a block of the page's own (a title with a hint below it ...).
    PanelPageHeader(QWidget* titleBlock, Clock& clock, Options options, QWidget* parent = nullptr);

    // Null when the header has no back button.
    PlainButton* backButton() const { return m_backButton; }
    PlainButton* closeButton() const { return m_closeButton; }
    // The title label; null for a header with a title block.
    QLabel* titleLabel() const { return m_titleLabel; }

    // The back button's second symbol: "house.fill" on the way home, another where back leads
    // somewhere else first.
    void setBackSymbol(const QString& symbol);
    // Adds an item after the gap, before the close button.
    void addTrailing(QWidget* item);
    // Adds a count badge as a trailing item.
    CountBadge* addCountBadge(qsizetype count);

signals:
    void backClicked();
    void closeClicked();

private:
    QHBoxLayout* m_row;
    Options m_options;
    PlainButton* m_backButton = nullptr;
    PlainButton* m_closeButton = nullptr;
    QLabel* m_titleLabel = nullptr;
};

} // namespace kolvi
