#pragma once

#include "platform/TimerHandle.h"

#include <QObject>
#include <QString>

#include <chrono>

namespace kolvi {

class Clock;

// The onboarding video and the prompt shown over it; the coordinator publishes them, the key chords
// read whether the video has the screen and fade the prompt out.
class OnboardingState : public QObject {
    Q_OBJECT
public:
    // How long the prompt takes to fade out after a press, with a little to spare.
    static constexpr std::chrono::milliseconds promptFadeTime{350};

    explicit OnboardingState(Clock& clock, QObject* parent = nullptr);

    bool showVideo() const { return m_showVideo; }
    // While the video plays, the key chords are not for the companion.
    void setShowVideo(bool show);
    qreal videoOpacity() const { return m_videoOpacity; }
    QString promptText() const { return m_promptText; }
    qreal promptOpacity() const { return m_promptOpacity; }
    bool showPrompt() const { return m_showPrompt; }
    // Fades the prompt out, when it is shown; it is taken away once the fade is over.
    void dismissPrompt();

signals:
    void changed();

private:
    Clock& m_clock;
    bool m_showVideo = false;
    qreal m_videoOpacity = 0;
    QString m_promptText;
    qreal m_promptOpacity = 0;
    bool m_showPrompt = false;
    TimerHandle m_promptClearTask;
};

} // namespace kolvi
