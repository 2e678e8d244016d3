#pragma once

#include "overlay/windows/AnimatedValue.h"
#include "overlay/windows/CompanionCursor.h"
#include "overlay/windows/ScreenAnnotationsView.h"
#include "platform/Clock.h"

#include <QRegion>
#include <QWidget>

#include <functional>

namespace kolvi {

class CursorOverlayState;

// The content of one screen's overlay: the marks of that screen, the bubble and ring of a pointing,
// and the companion's dot or, while a request is processed, its spinner. Everything animates on
// the clock. Where no compositing manager blends the window with the screen behind it, the view
// draws only solid pixels and reports the region it covers, so the window can be shaped to it.
class BlueCursorView : public QWidget {
    Q_OBJECT
public:
    static constexpr double spinnerTurnSeconds = 0.8;

    BlueCursorView(const QRectF& screenFrame, CursorOverlayState& state, Clock& clock,
                   CompanionCursor::PointerSource pointer, bool composited, YorbDebugLog* log,
                   QWidget* parent = nullptr);

    CompanionCursor& cursor() { return m_cursor; }
    const ScreenAnnotationsView& annotationsView() const { return m_annotations; }
    bool isComposited() const { return m_composited; }
    // Clock time in seconds, the time base of every animation here.
    double now() const;
    // What the view covers now, in its own coordinates (only kept where nothing composites).
    QRegion drawnRegion() const { return m_drawnRegion; }

signals:
    void drawnRegionChanged(const QRegion& region);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void retarget(AnimatedValue& value, double target, AnimatedValue::Curve curve);
    void retarget(AnimatedValue& value, double target, AnimatedValue::Spring spring);
    void takeAnnotations();
    void keepAnimating();
    void frame();
    bool isAnimating(double now) const;
    void updateDrawnRegion();
    // Where the panel is, in this view's coordinates.
    QRegion coveredHere() const;

    void paintScene(QPainter& painter, double now) const;
    void paintCursorLayers(QPainter& painter, double now) const;
    void paintBubble(QPainter& painter, QPointF position, double now) const;
    void paintRing(QPainter& painter, QPointF position) const;
    void paintDot(QPainter& painter, QPointF position, double now) const;
    void paintSpinner(QPainter& painter, QPointF position, double now) const;
    QRectF bubbleRect(QPointF position) const;
    QRectF cursorBounds(double now) const;
    // The pixels that paint draws inside bounds, drawn solid.
    QRegion regionDrawnBy(const QRectF& bounds, const std::function<void(QPainter&)>& paint) const;
    // Opacity to draw with: where nothing composites, only fully drawn or not at all.
    double drawnOpacity(double opacity) const;

    QRectF m_screenFrame;
    CursorOverlayState& m_state;
    Clock& m_clock;
    bool m_composited;
    CompanionCursor m_cursor;
    ScreenAnnotationsView m_annotations;
    bool m_hasAppeared = false;
    bool m_isPlaced = false;
    double m_spinnerStart = 0;

    AnimatedValue m_x;
    AnimatedValue m_y;
    AnimatedValue m_dotOpacity;
    AnimatedValue m_spinnerOpacity;
    AnimatedValue m_intensity;
    AnimatedValue m_bubbleScale{1};
    AnimatedValue m_bubbleOpacity;

    TimerHandle m_frameTimer;
    QRegion m_drawnRegion;
    QRegion m_annotationsRegion;
    bool m_annotationsRegionIsStale = true;
    // Where the cursor was drawn last: a frame paints again only there and where it is now.
    QRect m_paintedCursorBounds;
    // Whether the last frame painted the marks mid-reveal: the next one paints them finished.
    bool m_annotationsWereRevealing = false;
};

} // namespace kolvi
