#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace kolvi {

// Takes the overlay away after a turn when the companion cursor is not meant to stay: once the
// answer has been spoken and the pointer has come back, and a moment later.
class TransientOverlayHide : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{200};
    static constexpr std::chrono::milliseconds lingerDelay{1000};

    struct Collaborators {
        Clock& clock;
        std::function<bool()> isSpeaking;
        std::function<bool()> isPointing;
        std::function<void()> hideOverlay;
    };

    explicit TransientOverlayHide(Collaborators collaborators, QObject* parent = nullptr);

    // Replaces a hide still pending.
    void schedule();
    void cancel();
    bool isPending() const;

private:
    void after(std::chrono::milliseconds delay, void (TransientOverlayHide::*step)());
    void waitWhileSpeaking();
    void waitWhilePointing();
    void hide();

    Collaborators m_collaborators;
    TimerHandle m_task;
};

} // namespace kolvi
