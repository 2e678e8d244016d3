#pragma once

#include "platform/media/MediaLibrary.h"
#include "speech/dictation/AudioCapture.h"

#include <QAudioFormat>
#include <QThread>

#include <memory>

class QIODevice;

namespace kolvi {

// Capture from the default input device (16 kHz mono 16-bit) on a thread of its own, handed on in
// buffers of 1024 frames. The device is opened and closed on that thread; the caller never waits
// for it.
class MicrophoneCapture : public AudioCapture {
public:
    static constexpr int framesPerBuffer = 1024;

    explicit MicrophoneCapture(MediaLibrary& library);
    ~MicrophoneCapture() override;

    QCoro::Task<std::optional<Error>> start(BufferHandler handler) override;
    void stop() override;
    QCoro::Task<> finish() override;

    static QAudioFormat captureFormat();

private:
    class Delivery;

    // Run on the capture thread.
    std::optional<Error> startOnCaptureThread(std::shared_ptr<Delivery> delivery);
    void stopOnCaptureThread();
    void readAvailable();
    void deliverWholeBuffers(bool includingRemainder);

    MediaLibrary& m_library;
    QThread m_thread;
    QObject* m_context; // lives on m_thread
    // The handler of the latest start; the caller's thread only.
    std::shared_ptr<Delivery> m_delivery;
    // Capture thread only.
    std::unique_ptr<SoundInput> m_source;
    QIODevice* m_device = nullptr;
    QByteArray m_pending;
    std::shared_ptr<Delivery> m_capturing;
};

} // namespace kolvi
