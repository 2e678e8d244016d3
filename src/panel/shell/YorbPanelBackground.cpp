/*
 * Draws the panel's glass and keeps clicks and the window's shape in step with it. Painting, hit
 * testing and the window mask all take their geometry from outline(), which is rebuilt on each
 * call from the widget's current size, its place in the window and the chrome's caret offset. A
 * caret change therefore repaints and reshapes, while resizing, moving and showing reshape the
 * window.
 */
#include "panel/shell/YorbPanelBackground.h"

#include "panel/shell/FloatingGlassShape.h"
#include "panel/shell/YorbPanelChrome.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/X11WindowShape.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kolvi {

YorbPanelBackground::YorbPanelBackground(QWidget* content, YorbPanelChrome* chrome, qreal caretHeight, PanelTint tint,
                                         QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_chrome(chrome ? chrome : &YorbPanelChrome::shared())
    , m_caretHeight(caretHeight)
    , m_tint(tint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The outline's body starts caretHeight below the top, so this margin keeps the content out of
    // the caret's strip. Margins are whole pixels, hence the rounding.
    layout->setContentsMargins(0, qRound(caretHeight), 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    connect(m_chrome, &YorbPanelChrome::caretOffsetXChanged, this, [this] {
        update();
        updateWindowShape();
    });
}

QPainterPath YorbPanelBackground::outline() const
{
    FloatingGlassShape shape;
    shape.caretHeight = m_caretHeight;
    shape.caretOffsetX = m_chrome->caretOffsetX();
    // The caret is measured from the panel window's centre, which this view may not share.
    const QWidget* top = window();
    // Converts the offset from the window's centre to this view's. In a window 400 wide, a view
    // 300 wide at x = 20 adds 200 - 170 = 30, which puts the caret at 180 in the view and 200 in
    // the window.
    if (top && top != this)
        shape.caretOffsetX += top->width() / 2.0 - (mapTo(top, QPoint(0, 0)).x() + width() / 2.0);
    return shape.path(QRectF(rect()));
}

void YorbPanelBackground::paintEvent(QPaintEvent*)
{
    const bool translucent = CompositorProbe::isCompositing();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();

    QColor top = m_tint.top;
    QColor bottom = m_tint.bottom;
    // Without a compositor the tint keeps its own alpha, as nothing would blend the window with
    // what lies behind it.
    if (translucent) {
        top.setAlphaF(m_tint.translucentAlpha);
        bottom.setAlphaF(m_tint.translucentAlpha);
    }
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, top);
    wash.setColorAt(1, bottom);
    painter.fillPath(path, wash);

    // A faint sheen along the upper part, the glass's highlight.
    QLinearGradient sheen(0, 0, 0, std::min<qreal>(height(), 120));
    sheen.setColorAt(0, QColor(255, 255, 255, 14));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(path, sheen);

    painter.setPen(QPen(m_tint.border, 1));
    painter.drawPath(path);
}

void YorbPanelBackground::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateWindowShape();
}

// A move within the window changes both the mask's offset and the caret's place in the outline.
void YorbPanelBackground::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    updateWindowShape();
}

void YorbPanelBackground::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateWindowShape();
}

bool YorbPanelBackground::event(QEvent* event)
{
    // Presses outside the outline (beside the caret, in the rounded corners) are not the panel's.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!outline().contains(press->position())) {
            // An ignored press goes on to the parent widget even though true is returned;
            // returning here only skips this widget's own handling.
            event->ignore();
            return true;
        }
    }
    return QWidget::event(event);
}

void YorbPanelBackground::updateWindowShape()
{
    QWidget* top = window();
    if (!top || top == this || !isVisible() || CompositorProbe::isCompositing())
        return;
    const QPoint offset = mapTo(top, QPoint(0, 0));
    // The mask belongs to the top-level window, so the outline is flattened to whole-pixel points
    // and shifted from this widget's coordinates to the window's.
    X11WindowShape::setWidgetMask(top, QRegion(outline().toFillPolygon().toPolygon()).translated(offset));
}

} // namespace kolvi
