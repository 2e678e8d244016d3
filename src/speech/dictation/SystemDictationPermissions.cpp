#include "speech/dictation/SystemDictationPermissions.h"

#include "speech/dictation/MicrophoneCapture.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace kolvi {

AuthorizationStatus SystemDictationPermissions::microphoneAuthorization() const
{
    if (QMediaDevices::defaultAudioInput().isNull())
        return AuthorizationStatus::denied;
    return m_hasOpenedMicrophone ? AuthorizationStatus::authorized : AuthorizationStatus::notDetermined;
}

QCoro::Task<bool> SystemDictationPermissions::requestMicrophoneAccess()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        co_return false;
    QAudioSource probe(device, MicrophoneCapture::captureFormat());
    QIODevice* input = probe.start();
    const bool opened = input && probe.error() == QAudio::NoError;
    probe.stop();
    m_hasOpenedMicrophone = m_hasOpenedMicrophone || opened;
    co_return opened;
}

QCoro::Task<AuthorizationStatus> SystemDictationPermissions::requestSpeechRecognitionAuthorization()
{
    co_return AuthorizationStatus::authorized;
}

} // namespace kolvi
