#include "speech/dictation/SystemDictationPermissions.h"

#include "speech/dictation/MicrophoneCapture.h"

#include <QAudioSource>
#include <QCoroFuture>
#include <QMediaDevices>
#include <QtConcurrent>

namespace kolvi {

namespace {

bool openAndCloseDefaultInput(std::atomic<bool>& hasOpened)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    QAudioSource probe(device, MicrophoneCapture::captureFormat());
    QIODevice* input = probe.start();
    const bool opened = input && probe.error() == QAudio::NoError;
    probe.stop();
    if (opened)
        hasOpened = true;
    return opened;
}

} // namespace

AuthorizationStatus SystemDictationPermissions::microphoneAuthorization() const
{
    if (QMediaDevices::defaultAudioInput().isNull())
        return AuthorizationStatus::denied;
    return *m_hasOpenedMicrophone ? AuthorizationStatus::authorized : AuthorizationStatus::notDetermined;
}

bool SystemDictationPermissions::tryDefaultInput()
{
    return openAndCloseDefaultInput(*m_hasOpenedMicrophone);
}

void SystemDictationPermissions::followInputChanges(QObject* context, std::function<void()> onChange)
{
    QObject::connect(new QMediaDevices(context), &QMediaDevices::audioInputsChanged, context, std::move(onChange));
}

QCoro::Task<bool> SystemDictationPermissions::requestMicrophoneAccess()
{
    // Made outside the co_await: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<bool> opening = QtConcurrent::run([hasOpened = m_hasOpenedMicrophone] { return openAndCloseDefaultInput(*hasOpened); });
    co_return co_await opening;
}

QCoro::Task<AuthorizationStatus> SystemDictationPermissions::requestSpeechRecognitionAuthorization()
{
    co_return AuthorizationStatus::authorized;
}

} // namespace kolvi
