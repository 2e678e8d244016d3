#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace kolvi {

class Clock;
class PlainButton;

// The small pieces every panel page is built from. Each draws with the panel ink of the page's
// colour scheme (the panel is hosted in the dark one). Every button carries the pointing hand and
// an accessible name.
class PageChrome {
public:
    // Makes view and what it holds draw their text and symbols in the ink at opacity.
    static void setInk(QWidget* view, qreal opacity, bool darkScheme = true);
    // Makes view and what it holds draw their text and symbols in color, inside buttons too.
    static void setForeground(QWidget* view, const QColor& color);
    // Makes a text field draw what is typed in full ink and its placeholder in the hints' ink. A
    // style sheet over the field must leave its colour alone: one that sets it draws the
    // placeholder at half that colour instead.
    static void setFieldInk(QWidget* field, bool darkScheme = true);
    // Text in the ink at opacity, shown as it stands (never as markup).
    static QLabel* text(const QString& text, qreal pixelSize, QFont::Weight weight, qreal opacity,
                        bool darkScheme = true);

    // "chevron.left" and "house.fill" side by side.
    static QWidget* backToHomeIcons();
    // A button whose whole face is the given view (a faint shape with content centred on it).
    static PlainButton* faceButton(QWidget* face, const QString& accessibleName);
    // The back button of the page headers: the two icons at 52 % ink on a faint capsule, growing a
    // little under the pointer when hoverEffect is on.
    static PlainButton* backToHomeButton(Clock& clock, bool hoverEffect = true, bool darkScheme = true);
    // A symbol at 52 % ink on a faint circle size px across (close, edit, delete buttons).
    static PlainButton* roundIconButton(const QString& symbol, qreal size, const QString& accessibleName,
                                        bool darkScheme = true);
    // The delete button of record rows.
    static PlainButton* trashButton(const QString& accessibleName, bool darkScheme = true);
    // A list page's footer: the button centred in its row, with no hover effect.
    static QWidget* clearAllButton(std::function<void()> action, QWidget* label, const QString& accessibleName);
    // A list page's body: the list taking the height, a divider, and the footer that clears the list:
    // "trash" and text at 52 % ink, centred, 11 px above and below, with text as its spoken name.
    static QWidget* listWithClearAllFooter(QWidget* list, const QString& text, std::function<void()> clearAll);
    // The content side by side, centred, in the ink at opacity.
    static QWidget* tintedActionLabel(qreal spacing, qreal opacity, const QList<QWidget*>& content,
                                      bool darkScheme = true);
    // The content side by side from the leading edge, spacing px apart, each at its own colour.
    static QWidget* leadingRow(qreal spacing, const QList<QWidget*>& content);
    // A symbol and a title as it stands; the caller gives the colour (setInk).
    static QWidget* symbolTitleLabel(const QString& symbol, const QString& title);
    // Takes the view off its page at once and deletes it once the event that may be running in it
    // (the click that removes it) is over. Nothing for null.
    static void discard(QWidget* view);
};

} // namespace kolvi
