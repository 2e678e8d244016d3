/*
 * Judges microphone access by opening the default input and closing it again.
 * requestMicrophoneAccess does this on a worker thread and tryDefaultInput on the caller's; both
 * set one atomic flag, which microphoneAuthorization reads after checking that a default input
 * exists now.
 */
#include "speech/dictation/SystemDictationPermissions.h"

#include "speech/dictation/MicrophoneCapture.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace kolvi {

namespace {

bool openAndCloseDefaultInput(MediaLibrary& library, std::atomic<bool>& hasOpened)
{
    MediaBackends* backends = library.open();
    if (!backends)
        return false;
    std::unique_ptr<SoundInput> probe = backends->openDefaultInput(MicrophoneCapture::captureFormat());
    if (!probe)
        return false;
    probe->stop();
    hasOpened = true;
    return true;
}

} // namespace

SystemDictationPermissions::SystemDictationPermissions(MediaLibrary& library) : m_library(library)
{
}

AuthorizationStatus SystemDictationPermissions::microphoneAuthorization() const
{
    MediaBackends* backends = m_library.open();
    // Checked before the flag, so an input that opened earlier and has since gone counts as
    // denied.
    if (!backends || !backends->hasDefaultInput())
        return AuthorizationStatus::denied;
    return *m_hasOpenedMicrophone ? AuthorizationStatus::authorized : AuthorizationStatus::notDetermined;
}

bool SystemDictationPermissions::tryDefaultInput()
{
    return openAndCloseDefaultInput(m_library, *m_hasOpenedMicrophone);
}

void SystemDictationPermissions::followInputChanges(QObject* context, std::function<void()> onChange,
                                                    MediaLibrary& library)
{
    // The callback runs once loading has finished; if that gives no backends, nothing is followed
    // and onChange is never called.
    QCoro::connect(library.load(), context, [context, onChange = std::move(onChange)](MediaBackends* backends) {
        if (backends)
            backends->followInputChanges(context, onChange);
    });
}

QCoro::Task<bool> SystemDictationPermissions::requestMicrophoneAccess()
{
    // Made outside the co_await: GCC 12 destroys temporaries of an awaited expression twice.
    QFuture<bool> opening = QtConcurrent::run([&library = m_library, hasOpened = m_hasOpenedMicrophone] {
        // The flag is shared, but the library is captured by reference and must outlive a try
        // still on the worker.
        return openAndCloseDefaultInput(library, *hasOpened);
    });
    co_return co_await opening;
}

QCoro::Task<AuthorizationStatus> SystemDictationPermissions::requestSpeechRecognitionAuthorization()
{
    co_return AuthorizationStatus::authorized;
}

} // namespace kolvi
