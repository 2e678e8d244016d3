#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace kolvi {

class PoclaDictationManager;
class VoiceState;

// While the companion runs, the dictation engine's recording, finalizing and preparing move the
// shared voice state, and its microphone level is handed on to whoever shows it.
class DictationFollower : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        PoclaDictationManager& dictation;
        VoiceState& voice;
        // A turn task is under way: dictation that ends then leaves the state to it.
        std::function<bool()> isTurnRunning;
        // The companion went idle after dictation: the overlay may go.
        std::function<void()> scheduleTransientOverlayHide;
    };

    explicit DictationFollower(Collaborators collaborators, QObject* parent = nullptr);

    // Applies the engine's state and level as they are now and follows them; a second start
    // replaces the first.
    void start();
    void stop();

signals:
    void audioPowerLevelChanged(qreal level);

private:
    void applyDictationFlags();

    Collaborators m_c;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace kolvi
