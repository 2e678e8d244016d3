#pragma once

#include "overlay/windows/ScreenAnnotation.h"
#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <QList>
#include <QObject>

#include <chrono>

namespace kolvi {

// The marks drawn over the screens. A set of marks clears itself after a while, so a finished
// answer never leaves them behind; setting marks again starts the count again.
class ScreenAnnotationPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds lifetime{14'000};

    explicit ScreenAnnotationPublisher(Clock& clock, QObject* parent = nullptr);

    QList<ScreenAnnotation> screenAnnotations() const { return m_screenAnnotations; }
    void setScreenAnnotations(QList<ScreenAnnotation> annotations);
    // An empty list is not published again.
    void clearScreenAnnotations();
    bool isClearPending() const { return m_annotationsClearTask.isActive(); }

signals:
    void screenAnnotationsChanged();

private:
    void publish(QList<ScreenAnnotation> annotations);

    Clock& m_clock;
    QList<ScreenAnnotation> m_screenAnnotations;
    TimerHandle m_annotationsClearTask;
};

} // namespace kolvi
