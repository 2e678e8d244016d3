#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <chrono>

class QAudioOutput;
class QBuffer;
class QMediaPlayer;

namespace kolvi {

// One short sound, loaded and prepared once so that a start only rewinds and plays it. One player
// per sound: starting it while it plays restarts it rather than overlapping it.
class SoundClip : public QObject {
    Q_OBJECT
public:
    SoundClip(const QByteArray& audio, Clock& clock, QObject* parent = nullptr);

    // Rewinds and plays after delay. A clip that turned out not to be audio stays silent.
    void play(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    bool isUsable() const { return m_usable; }

private:
    void start();

    Clock& m_clock;
    QBuffer* m_buffer;
    QAudioOutput* m_output;
    QMediaPlayer* m_player;
    bool m_usable = true;
    TimerHandle m_pendingStart;
};

} // namespace kolvi
