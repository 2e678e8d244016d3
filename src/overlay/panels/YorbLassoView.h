#pragma once

#include "platform/Clock.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <functional>

namespace kolvi {

// The lasso's trail: a glowing stroke that follows the pointer and dissolves from its oldest end.
// Its points are in the view's own space with the origin at the bottom left and y up, so a point
// plus the screen's global origin is a global point.
class YorbLassoView : public QWidget {
    Q_OBJECT
public:
    struct TrailPoint {
        QPointF position;
        double birth; // seconds on the clock's monotonic time
    };

    // Where the pointer is, in global coordinates.
    using PointerSource = std::function<QPointF()>;

    static constexpr double fadeHold = 0.35;
    static constexpr double fadeOut = 0.45;
    // Points closer than this to the last one are not kept.
    static constexpr qreal minimumStep = 4;
    static constexpr std::chrono::milliseconds fadeInterval{33};
    static constexpr std::chrono::milliseconds pointerInterval{16};
    static inline const QColor defaultStrokeColor = QColor::fromRgbF(0.2f, 0.56f, 1.0f);

    // screenFrame: the global frame of the screen the view covers.
    YorbLassoView(const QRectF& screenFrame, Clock& clock, PointerSource pointer, QWidget* parent = nullptr);

    // How opaque a segment is whose middle point is age seconds old; 0 means not drawn.
    static double segmentAlpha(double age);

    QColor strokeColor = defaultStrokeColor;
    std::function<void()> onCancel;

    const QList<TrailPoint>& trail() const { return m_trail; }
    const QList<QPointF>& allDrawnPoints() const { return m_allDrawnPoints; }

    // The pointer moved to position (view space).
    void pointerMoved(const QPointF& position);
    // Starts following the pointer and pruning the trail; stopFadeTimer() ends both.
    void startFadeTimer();
    void stopFadeTimer();
    bool isFading() const { return m_fadeTimer.isActive(); }

signals:
    // What the view draws changed: the trail's outline, in widget coordinates (for the shape).
    void drawnRegionChanged(const QRegion& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double now() const;
    void prune();
    void followPointer();
    QPointF toWidget(const QPointF& viewPoint) const;
    // The curve of the trail from point i - 1 to point i, in widget coordinates.
    QPainterPath segment(qsizetype i) const;
    void announceDrawnRegion();

    QRectF m_screenFrame;
    Clock& m_clock;
    PointerSource m_pointer;
    QList<TrailPoint> m_trail;
    QList<QPointF> m_allDrawnPoints;
    std::optional<QPointF> m_lastPointer;
    TimerHandle m_fadeTimer;
    TimerHandle m_pointerTimer;
};

} // namespace kolvi
