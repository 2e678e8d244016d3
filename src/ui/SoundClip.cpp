#include "ui/SoundClip.h"

namespace kolvi {

SoundClip::SoundClip(const QByteArray& audio, Clock& clock, MediaLibrary& library, QObject* parent)
    : QObject(parent)
    , m_audio(audio)
    , m_clock(clock)
    , m_library(library)
{
    QCoro::connect(m_library.load(), this, [this](MediaBackends* backends) { prepare(backends); });
}

void SoundClip::prepare(MediaBackends* backends)
{
    if (m_playback || !m_usable)
        return;
    if (!backends) {
        m_usable = false;
        return;
    }
    MediaPlayback::Events events;
    events.failed = [this](const QString&) { m_usable = false; };
    // Decoding starts here, so the first start has nothing left to load.
    m_playback = backends->makePlayback(m_audio, QString(), std::move(events));
}

void SoundClip::play(std::chrono::milliseconds delay)
{
    if (!m_usable)
        return;
    if (delay.count() <= 0) {
        start();
        return;
    }
    m_pendingStart = m_clock.schedule(delay, this, [this] { start(); });
}

void SoundClip::start()
{
    // A start before the library was open waits for it here.
    prepare(m_library.open());
    if (!m_usable)
        return;
    m_playback->rewind();
    m_playback->play();
}

} // namespace kolvi
