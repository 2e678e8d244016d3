/*
 * Judges microphone access by the default input device: with none it is denied, and with one it
 * stays undetermined until a probe has opened it. The probe starts the device in the capture
 * format and stops it at once.
 */
#include "speech/dictation/PoclaSystemPermissions.h"

#include "speech/dictation/PoclaMicrophoneCapture.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace kolvi {

PoclaAuthorization PoclaSystemPermissions::microphoneAuthorization() const
{
    if (QMediaDevices::defaultAudioInput().isNull())
        return PoclaAuthorization::denied;
    return m_hasOpenedMicrophone ? PoclaAuthorization::authorized : PoclaAuthorization::notDetermined;
}

QCoro::Task<bool> PoclaSystemPermissions::requestMicrophoneAccess()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        co_return false;
    QAudioSource probe(device, PoclaMicrophoneCapture::captureFormat());
    QIODevice* input = probe.start();
    const bool opened = input && probe.error() == QAudio::NoError;
    probe.stop();
    // A later failed probe returns false but doesn't take back an earlier success.
    m_hasOpenedMicrophone = m_hasOpenedMicrophone || opened;
    co_return opened;
}

QCoro::Task<PoclaAuthorization> PoclaSystemPermissions::requestSpeechRecognitionAuthorization()
{
    co_return PoclaAuthorization::authorized;
}

} // namespace kolvi
