/*
 * Moves microphone audio from a capture thread to the caller's handler. start(), stop() and
 * finish() post their device work to m_context, whose thread runs the requests in order; there
 * readyRead gathers bytes in m_pending, which are cut into buffers. Each start has its own
 * Delivery, shared by both threads, through which stop() silences the handler at once while the
 * device closes later. m_delivery belongs to the caller's side, and m_source, m_device, m_pending
 * and m_capturing to the capture thread, so these members need no lock.
 */
#include "speech/dictation/MicrophoneCapture.h"

#include <QCoroFuture>
#include <QIODevice>
#include <QPromise>

#include <mutex>

namespace kolvi {

// One start's handler. A buffer is handed over under the lock, so once retire() has returned the
// handler is never called again, whatever the capture thread is doing.
class MicrophoneCapture::Delivery {
public:
    explicit Delivery(BufferHandler handler) : m_handler(std::move(handler)) { }

    void deliver(const AudioBuffer& buffer)
    {
        // Held while the handler runs, so retire() waits for a buffer in progress. The handler
        // must not call stop() itself: that would lock the same non-recursive mutex again.
        std::lock_guard lock(m_mutex);
        if (m_handler)
            m_handler(buffer);
    }

    void retire()
    {
        std::lock_guard lock(m_mutex);
        m_handler = nullptr;
    }

private:
    std::mutex m_mutex;
    BufferHandler m_handler;
};

MicrophoneCapture::MicrophoneCapture(MediaLibrary& library) : m_library(library), m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("kolvi.speech.capture"));
    // m_context has no parent, since Qt doesn't move an object that has one; functors posted to it
    // run on m_thread.
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

MicrophoneCapture::~MicrophoneCapture()
{
    MicrophoneCapture::stop();
    // The thread ends once the requests already made have run.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            stopOnCaptureThread();
            m_thread.quit();
        },
        Qt::QueuedConnection);
    // The posted requests use this object, so it must outlive the thread.
    m_thread.wait();
}

QAudioFormat MicrophoneCapture::captureFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QCoro::Task<std::optional<Error>> MicrophoneCapture::start(BufferHandler handler)
{
    // Retires the previous handler and queues its close ahead of the open below.
    stop();
    m_delivery = std::make_shared<Delivery>(std::move(handler));
    auto opened = std::make_shared<QPromise<std::optional<Error>>>();
    QFuture<std::optional<Error>> answer = opened->future();
    opened->start();
    // Requests run on the capture thread in the order made, so a stop() made meanwhile closes
    // what this opens.
    QMetaObject::invokeMethod(
        m_context,
        [this, delivery = m_delivery, opened] {
            opened->addResult(startOnCaptureThread(delivery));
            opened->finish();
        },
        Qt::QueuedConnection);
    // Awaited as a named future: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<void> opening(answer);
    co_await opening;
    // The result is missing when the request was dropped before it ran: destroying its promise
    // ends the future without one.
    if (answer.resultCount() == 0)
        co_return Error::plain(QStringLiteral("QAudioSource"), 0, QStringLiteral("The microphone was closed."));
    co_return answer.result();
}

void MicrophoneCapture::stop()
{
    if (!m_delivery)
        return;
    // Retired first, so what stopOnCaptureThread() still reads from the device reaches no handler.
    m_delivery->retire();
    m_delivery.reset();
    QMetaObject::invokeMethod(
        m_context, [this] { stopOnCaptureThread(); }, Qt::QueuedConnection);
}

QCoro::Task<> MicrophoneCapture::finish()
{
    if (!m_delivery)
        co_return;
    auto finished = std::make_shared<QPromise<void>>();
    QFuture<void> finishing = finished->future();
    finished->start();
    // The delivery stays the latest start's until then, so a stop() meanwhile still retires it.
    QMetaObject::invokeMethod(
        m_context,
        [this, delivery = m_delivery, finished] {
            // Not equal when this delivery's start opened no device or an earlier finish() has
            // already closed it.
            if (m_capturing == delivery)
                stopOnCaptureThread(); // hands on what the device holds
            delivery->retire();
            finished->finish();
        },
        Qt::QueuedConnection);
    co_await finishing;
}

std::optional<Error> MicrophoneCapture::startOnCaptureThread(std::shared_ptr<Delivery> delivery)
{
    stopOnCaptureThread();
    MediaBackends* backends = m_library.open();
    if (!backends)
        return Error::plain(QStringLiteral("QAudioSource"), 0, m_library.loadError());
    if (!backends->hasDefaultInput())
        return Error::plain(QStringLiteral("QAudioSource"), 0, QStringLiteral("No microphone is connected."));
    m_source = backends->openDefaultInput(captureFormat());
    if (!m_source)
        return Error::plain(QStringLiteral("QAudioSource"), 0, QStringLiteral("The microphone could not be opened."));
    m_device = m_source->device();
    m_capturing = std::move(delivery);
    QObject::connect(m_device, &QIODevice::readyRead, m_context, [this] { readAvailable(); });
    return std::nullopt;
}

void MicrophoneCapture::stopOnCaptureThread()
{
    if (!m_source)
        return;
    if (m_device) {
        QObject::disconnect(m_device, nullptr, m_context, nullptr);
        // Read before the source is stopped, and delivered while m_capturing is still set.
        m_pending += m_device->readAll();
        deliverWholeBuffers(true);
    }
    m_source->stop();
    m_source.reset();
    m_device = nullptr;
    // A leftover partial frame must not shift the samples of the next capture.
    m_pending.clear();
    m_capturing.reset();
}

void MicrophoneCapture::readAvailable()
{
    m_pending += m_device->readAll();
    deliverWholeBuffers(false);
}

// With 2048 bytes per buffer, 5001 pending bytes give two buffers and leave 905. Those wait for
// more data or, with includingRemainder, 904 of them go out as a buffer of 452 frames and the odd
// byte stays.
void MicrophoneCapture::deliverWholeBuffers(bool includingRemainder)
{
    const QAudioFormat format = captureFormat();
    const qsizetype bufferBytes = qsizetype(framesPerBuffer) * format.bytesPerFrame();
    qsizetype offset = 0;
    while (m_pending.size() - offset >= bufferBytes) {
        m_capturing->deliver(AudioBuffer(format, m_pending.mid(offset, bufferBytes)));
        offset += bufferBytes;
    }
    const qsizetype wholeFrames = (m_pending.size() - offset) / format.bytesPerFrame() * format.bytesPerFrame();
    if (includingRemainder && wholeFrames > 0) {
        m_capturing->deliver(AudioBuffer(format, m_pending.mid(offset, wholeFrames)));
        offset += wholeFrames;
    }
    m_pending.remove(0, offset);
}

} // namespace kolvi
