/*
 * Draws the panel's glass behind its content and keeps the window's shape and hit area to the same
 * outline. Each paint asks whether a compositor runs and picks translucent or opaque glass; the
 * window mask is decided by the same question, so a compositor change has to refresh both. Showing
 * the view starts the backdrop's following of the window, whose lightness then sets the veil.
 */
#include "glass/YorbPanelBackground.h"

#include "core/YorbDebugLog.h"
#include "glass/ColorAlpha.h"
#include "glass/FloatingGlassShape.h"
#include "glass/GlassBackdrop.h"
#include "glass/PanelColors.h"
#include "glass/PanelGlass.h"
#include "glass/YorbPanelChrome.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/X11WindowShape.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kolvi {

YorbPanelBackground::YorbPanelBackground(QWidget* content, const PanelGlass& glass, qreal caretHeight, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_chrome(glass.chrome)
    , m_backdrop(glass.backdrop)
    , m_log(glass.log)
    , m_caretHeight(caretHeight)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, qRound(caretHeight), 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    // The caret is part of the outline, so moving it changes both the picture and the window mask.
    connect(&m_chrome, &YorbPanelChrome::caretOffsetXChanged, this, [this] {
        update();
        updateWindowShape();
    });
    connect(&CompositorProbe::shared(), &CompositorProbe::compositingChanged, this, [this] {
        update();
        updateWindowShape();
    });
    // Lightness alters only the veil and not the outline, so a repaint is enough.
    connect(&m_backdrop, &GlassBackdrop::lightnessChanged, this, qOverload<>(&QWidget::update));
}

QPainterPath YorbPanelBackground::outline() const
{
    FloatingGlassShape shape;
    shape.caretHeight = m_caretHeight;
    shape.caretOffsetX = m_chrome.caretOffsetX();
    // The caret is measured from the panel window's centre, which this view may not share.
    const QWidget* top = window();
    // Adds the distance from this view's centre to the window's. In a window 400 wide, a view 300
    // wide at x 20 has its centre at 170, so 30 is added to reach 200.
    if (top && top != this)
        shape.caretOffsetX += top->width() / 2.0 - (mapTo(top, QPoint(0, 0)).x() + width() / 2.0);
    return shape.path(QRectF(rect()));
}

void YorbPanelBackground::paintEvent(QPaintEvent*)
{
    const bool translucent = CompositorProbe::isCompositing();
    logGlassPath(translucent);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    if (translucent)
        paintTranslucentGlass(painter, path);
    else
        paintOpaqueGlass(painter, path);

    // The rim is drawn half its width inside the outline, so the window's shape never cuts it.
    painter.setClipPath(path);
    painter.strokePath(path, QPen(PanelColors::panelRimStroke(), 2));
}

qreal YorbPanelBackground::lightestBehind() const
{
    // Global coordinates are needed here, for the backdrop's lightness is laid out over the
    // desktop and not over the window.
    return m_backdrop.lightness().lightestIn(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void YorbPanelBackground::paintTranslucentGlass(QPainter& painter, const QPainterPath& outline)
{
    // Up to the clear tone the veil passes 0.58 of the light behind and the tint 0.45 of that,
    // about 0.26 together.
    painter.fillPath(outline, PanelColors::panelDarkVeil(lightestBehind()));
    painter.fillPath(outline, PanelColors::panelGlassTint());
}

void YorbPanelBackground::paintOpaqueGlass(QPainter& painter, const QPainterPath& outline)
{
    // What shows through the translucent glass is the desktop; without a compositor nothing does, so
    // the fallback tint stands in for it at full strength.
    painter.fillPath(outline, withAlpha(PanelColors::panelFallbackTint(), 1));
    // The default tone of 0 gives the plain 0.42 veil, as the desktop's lightness has no bearing
    // on an opaque body.
    painter.fillPath(outline, PanelColors::panelDarkVeil());
    // Fades out at half height; below that the gradient goes on with its last, fully clear colour.
    QLinearGradient sheen(0, 0, 0, height() / 2.0);
    sheen.setColorAt(0, PanelColors::white(0.1));
    sheen.setColorAt(1, PanelColors::white(0));
    painter.fillPath(outline, sheen);
}

void YorbPanelBackground::logGlassPath(bool translucent)
{
    if (m_didLogGlassPath)
        return;
    // Set at the first paint, so a later compositor change is not logged.
    m_didLogGlassPath = true;
    m_log.log(YorbDebugLog::Category::info,
              translucent ? QStringLiteral("panel glass: translucent window [compositor path]")
                          : QStringLiteral("panel glass: opaque window shaped to the glass [fallback path]"));
}

void YorbPanelBackground::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateWindowShape();
}

void YorbPanelBackground::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    updateWindowShape();
}

// Runs again at each show. Qt keeps a filter object installed once however often it is added, so
// repeated shows do not pile up calls.
void YorbPanelBackground::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The veil follows what lies behind the window wherever it goes.
    window()->installEventFilter(this);
    m_backdrop.follow(window());
    updateWindowShape();
}

bool YorbPanelBackground::eventFilter(QObject* watched, QEvent* event)
{
    // Moving the window leaves this view's position within it unchanged, so moveEvent does not
    // come; the veil still needs painting anew for its new place on the desktop.
    if (watched == window() && event->type() == QEvent::Move)
        update();
    return QWidget::eventFilter(watched, event);
}

bool YorbPanelBackground::event(QEvent* event)
{
    // Presses outside the outline (beside the caret, in the rounded corners) are not the panel's.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!outline().contains(press->position())) {
            // Returning true skips QWidget's own handling, while the ignored state lets Qt offer
            // the press to the parent widget.
            event->ignore();
            return true;
        }
    }
    return QWidget::event(event);
}

void YorbPanelBackground::updateWindowShape()
{
    // A hidden view does nothing here, and showEvent calls again once it is visible. A view that
    // is itself the window is never shaped.
    QWidget* top = window();
    if (!top || top == this || !isVisible())
        return;
    if (CompositorProbe::isCompositing()) {
        // Needed when a compositor starts during the run: returning without it would leave the
        // earlier outline mask in place.
        X11WindowShape::setWidgetMask(top, QRegion());
        return;
    }
    const QPoint offset = mapTo(top, QPoint(0, 0));
    // The outline is in this view's coordinates and the mask in the window's, hence the shift. The
    // polygon is rounded to whole pixels.
    X11WindowShape::setWidgetMask(top, QRegion(outline().toFillPolygon().toPolygon()).translated(offset));
}

} // namespace kolvi
