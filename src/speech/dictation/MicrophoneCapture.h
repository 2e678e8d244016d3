#pragma once

#include "speech/dictation/AudioCapture.h"

#include <QAudioFormat>
#include <QThread>

#include <memory>

class QAudioSource;
class QIODevice;

namespace kolvi {

// Capture from the default input device (16 kHz mono 16-bit) on a thread of its own, handed on in
// buffers of 1024 frames.
class MicrophoneCapture : public AudioCapture {
public:
    static constexpr int framesPerBuffer = 1024;

    MicrophoneCapture();
    ~MicrophoneCapture() override;

    std::optional<PoclaError> start(BufferHandler handler) override;
    void stop() override;

    static QAudioFormat captureFormat();

private:
    // Run on the capture thread.
    std::optional<PoclaError> startOnCaptureThread(BufferHandler handler);
    void stopOnCaptureThread();
    void readAvailable();
    void deliverWholeBuffers(bool includingRemainder);

    QThread m_thread;
    QObject* m_context; // lives on m_thread
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_device = nullptr;
    QByteArray m_pending;
    BufferHandler m_handler;
};

} // namespace kolvi
