/*
 * Holds the current marks, announces each new set and publishes an empty one when the lifetime of
 * the last set is over.
 */
#include "companion/pointing/ScreenAnnotationPublisher.h"

namespace kolvi {

ScreenAnnotationPublisher::ScreenAnnotationPublisher(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

void ScreenAnnotationPublisher::setScreenAnnotations(QList<ScreenAnnotation> annotations)
{
    // Marks set at 0 s and again at 10 s go at 24 s, not at 14 s.
    m_annotationsClearTask.cancel();
    // Read now, because the next line moves the list away.
    const bool clearsLater = !annotations.isEmpty();
    publish(std::move(annotations));
    if (clearsLater)
        m_annotationsClearTask = m_clock.schedule(lifetime, this, [this] { publish({}); });
}

void ScreenAnnotationPublisher::clearScreenAnnotations()
{
    m_annotationsClearTask.cancel();
    if (!m_screenAnnotations.isEmpty())
        publish({});
}

void ScreenAnnotationPublisher::publish(QList<ScreenAnnotation> annotations)
{
    m_screenAnnotations = std::move(annotations);
    emit screenAnnotationsChanged();
}

} // namespace kolvi
