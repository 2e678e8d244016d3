#include "speech/dictation/MicrophoneCapture.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace kolvi {

MicrophoneCapture::MicrophoneCapture() : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("kolvi.speech.capture"));
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

MicrophoneCapture::~MicrophoneCapture()
{
    stop();
    m_thread.quit();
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

std::optional<PoclaError> MicrophoneCapture::start(BufferHandler handler)
{
    std::optional<PoclaError> error;
    QMetaObject::invokeMethod(
        m_context, [&] { error = startOnCaptureThread(std::move(handler)); }, Qt::BlockingQueuedConnection);
    return error;
}

void MicrophoneCapture::stop()
{
    QMetaObject::invokeMethod(m_context, [this] { stopOnCaptureThread(); }, Qt::BlockingQueuedConnection);
}

std::optional<PoclaError> MicrophoneCapture::startOnCaptureThread(BufferHandler handler)
{
    stopOnCaptureThread();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return PoclaError::platform(QStringLiteral("QAudioSource"), QStringLiteral("No microphone is connected."));
    m_source = std::make_unique<QAudioSource>(device, captureFormat());
    m_handler = std::move(handler);
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        m_handler = nullptr;
        m_device = nullptr;
        m_source.reset();
        return PoclaError::platform(QStringLiteral("QAudioSource"), QStringLiteral("The microphone could not be opened."));
    }
    QObject::connect(m_device, &QIODevice::readyRead, m_context, [this] { readAvailable(); });
    return std::nullopt;
}

void MicrophoneCapture::stopOnCaptureThread()
{
    if (!m_source)
        return;
    if (m_device) {
        QObject::disconnect(m_device, nullptr, m_context, nullptr);
        m_pending += m_device->readAll();
        deliverWholeBuffers(true);
    }
    m_source->stop();
    m_source.reset();
    m_device = nullptr;
    m_pending.clear();
    m_handler = nullptr;
}

void MicrophoneCapture::readAvailable()
{
    m_pending += m_device->readAll();
    deliverWholeBuffers(false);
}

void MicrophoneCapture::deliverWholeBuffers(bool includingRemainder)
{
    const QAudioFormat format = captureFormat();
    const qsizetype bufferBytes = qsizetype(framesPerBuffer) * format.bytesPerFrame();
    qsizetype offset = 0;
    while (m_pending.size() - offset >= bufferBytes) {
        m_handler(AudioBuffer(format, m_pending.mid(offset, bufferBytes)));
        offset += bufferBytes;
    }
    const qsizetype wholeFrames = (m_pending.size() - offset) / format.bytesPerFrame() * format.bytesPerFrame();
    if (includingRemainder && wholeFrames > 0) {
        m_handler(AudioBuffer(format, m_pending.mid(offset, wholeFrames)));
        offset += wholeFrames;
    }
    m_pending.remove(0, offset);
}

} // namespace kolvi
