#pragma once

#include "overlay/windows/ScreenAnnotation.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

class QPainter;

namespace kolvi {

// The marks of one screen: each is traced from its start once its delay has passed after it first
// showed up, and its caption fades in shortly after. Times are clock seconds.
class ScreenAnnotationsView {
public:
    static constexpr double traceSeconds = 0.7;
    static constexpr double captionLagSeconds = 0.55;
    static constexpr double captionFadeSeconds = 0.25;
    // The fixed blue of every mark; the user's pointer colour does not change it.
    static inline const QColor accentColor = QColor::fromRgbF(0.27f, 0.56f, 1.0f);

    // Takes the marks to draw now; a mark that stays in the list keeps its progress.
    void setAnnotations(const QList<ScreenAnnotation>& annotations, double now);
    const QList<ScreenAnnotation>& annotations() const { return m_annotations; }

    // 0 before the trace begins, 1 once it is done.
    double drawProgress(const ScreenAnnotation& annotation, double now) const;
    double captionOpacity(const ScreenAnnotation& annotation, double now) const;
    // Whether some mark is still being traced or captioned.
    bool isRevealing(double now) const;

    // Draws every mark over a space of the given size. Where the screen behind can't show through,
    // marks are drawn without glow or soft edges.
    void paint(QPainter& painter, QSizeF container, double now, bool composited) const;
    // Where the marks may draw.
    QRectF bounds(QSizeF container) const;
    // Where the captions are drawn, one for each mark in order (empty for a mark without one): each
    // clear of those before it.
    QList<QRectF> captionFrames(QSizeF container) const;
    // What a label laid over the marks keeps clear of: their captions and their lines.
    QList<QRectF> occupiedFrames(QSizeF container) const;

private:
    double shownAt(const ScreenAnnotation& annotation) const;
    void paintMark(QPainter& painter, const ScreenAnnotation& annotation, const QRectF& captionFrame, double now,
                   bool composited) const;
    static void paintCaption(QPainter& painter, const QString& text, const QRectF& rect, bool composited);

    QList<ScreenAnnotation> m_annotations;
    QHash<QUuid, double> m_shownAt;
};

} // namespace kolvi
