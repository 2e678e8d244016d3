#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

class QScrollBar;

namespace kolvi {

// A scroll area on the panel's glass: no frame and no fill of its own (what it holds shows the
// glass behind it), with a slim indicator in the ink, and its content fading out at an edge beyond
// which more of it lies: a vertical one is never wider than the page, its content going under the
// header above it and fading out towards the panel's edge below; a horizontal one is a strip of
// chips: it shows no indicator, and the wheel moves it sideways.
class PanelScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Takes content, whose width (vertical) or height (horizontal) follows the area's.
    explicit PanelScrollArea(QWidget* content, QWidget* parent = nullptr);
    PanelScrollArea(QWidget* content, Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // Gives another view's scroll bar the same slim indicator (a text field's, for one).
    static void styleIndicator(QScrollBar* bar);
    // Brings child, a line of the content that comes and goes (a warning under a button), wholly
    // into view each time it appears, once the content has made room for it.
    void keepInViewWhenShown(QWidget* child);
    // How long the fade at an edge is.
    static constexpr int fadeWidth = 24;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bringIntoView();

    Qt::Orientation m_orientation;
    QList<QObject*> m_keptInView;
    // The child that appeared last, until it is wholly in view.
    QPointer<QWidget> m_appearing;
};

} // namespace kolvi
