#pragma once

#include "platform/media/MediaLibrary.h"
#include "speech/dictation/AudioCapture.h"

#include <QByteArray>

#include <chrono>
#include <memory>

namespace kolvi {

// A record stream of the Pulse sound server (PulseAudio, or PipeWire's Pulse server) from one
// source, 16 kHz mono 16-bit so that the server resamples. Named sources include the server's
// "@DEFAULT_MONITOR@" (what the default output plays) and "@DEFAULT_SOURCE@". The stream runs on
// the client library's own thread; neither call waits for the server on the caller's thread.
class PulseRecordStream : public AudioCapture {
public:
    static inline const QByteArray defaultMonitor = QByteArrayLiteral("@DEFAULT_MONITOR@");
    static constexpr int sampleRate = 16000;
    // Audio comes in pieces of about this many frames (64 ms).
    static constexpr int framesPerFragment = 1024;

    // The client library comes with the media library, opened here if nothing has yet.
    PulseRecordStream(QByteArray source, QByteArray streamName, MediaLibrary& library);
    ~PulseRecordStream() override;

    QCoro::Task<std::optional<Error>> start(BufferHandler handler) override;
    void stop() override;

    // Whether a Pulse server answers within the time; blocks the caller that long at most.
    static bool serverReachable(std::chrono::milliseconds within, MediaLibrary& library);

private:
    struct Opening;
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, size_t length, void* self);
    // With the loop locked.
    void connectStream();
    void closeLocked();
    void settle(std::optional<Error> outcome);

    QByteArray m_source;
    QByteArray m_streamName;
    MediaLibrary& m_library;
    // Both null when the media library can't be opened.
    const PulseCalls* m_pulse = nullptr;
    pa_threaded_mainloop* m_loop = nullptr;
    // With the loop locked.
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    BufferHandler m_handler;
    std::shared_ptr<Opening> m_opening;
};

} // namespace kolvi
