#pragma once

#include "platform/Clock.h"
#include "platform/media/MediaLibrary.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <memory>

namespace kolvi {

// One short sound, loaded and prepared once so that a start only rewinds and plays it. One player
// per sound: starting it while it plays restarts it rather than overlapping it.
class SoundClip : public QObject {
    Q_OBJECT
public:
    // Prepared once the media library is open, which is opened off the calling thread if nothing
    // has yet.
    SoundClip(const QByteArray& audio, Clock& clock, MediaLibrary& library, QObject* parent = nullptr);

    // Rewinds and plays after delay. A clip that turned out not to be audio stays silent.
    void play(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    bool isUsable() const { return m_usable; }

private:
    void prepare(MediaBackends* backends);
    void start();

    QByteArray m_audio;
    Clock& m_clock;
    MediaLibrary& m_library;
    std::unique_ptr<MediaPlayback> m_playback;
    bool m_usable = true;
    TimerHandle m_pendingStart;
};

} // namespace kolvi
