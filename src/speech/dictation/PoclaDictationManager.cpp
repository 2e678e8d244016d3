/*
 * Drives one push-to-talk dictation at a time: a start asks for permissions, opens a provider
 * session and then the microphone; a stop lets both catch up and joins the recognized text to the
 * earlier draft. The coroutines suspend in between, and two markers tell them whether the
 * dictation they resume into is still theirs: the pending start identifier during the permission
 * check, the setup number after it. Captured buffers reach the session through a pointer guarded
 * by a mutex, while levels and transcripts come back as queued calls. Finishing and cancelling
 * both end in resetDictationState(), which makes late callbacks stale.
 */
#include "speech/dictation/PoclaDictationManager.h"

#include "platform/ClockDelay.h"
#include "platform/Console.h"
#include "platform/OwnerLives.h"
#include "speech/dictation/MicrophoneCapture.h"
#include "speech/dictation/PermissionRequest.h"
#include "speech/dictation/SystemDictationPermissions.h"
#include "speech/dictation/TranscriptionProviderChoice.h"

#include <QCoroSignal>
#include <QPointer>
#include <cmath>

namespace kolvi {

namespace {

const QString logPrefix = QStringLiteral("🎙️ PoclaDictationManager: ");

void log(const QString& message)
{
    Console::print(logPrefix + message);
}

PoclaDictationManager::Dependencies systemDependencies()
{
    return {makeTranscriptionProvider(), std::make_unique<MicrophoneCapture>(MediaLibrary::shared()),
            std::make_unique<SystemDictationPermissions>(MediaLibrary::shared()), &Clock::system()};
}

} // namespace

const QStringList PoclaDictationManager::defaultKeyterms = {
    QStringLiteral("quillorand"), QStringLiteral("Taluvent Pocla"), QStringLiteral("Codex"),
    QStringLiteral("Claude"),     QStringLiteral("Anthropic"),      QStringLiteral("OpenAI"),
    QStringLiteral("SwiftUI"),    QStringLiteral("Xcode"),          QStringLiteral("Vercel"),
    QStringLiteral("Next.js"),    QStringLiteral("localhost")};

PoclaDictationManager::PoclaDictationManager(QObject* parent) : PoclaDictationManager(systemDependencies(), parent)
{
}

// The display name must be declared ahead of the provider in the class: members are initialised in
// declaration order, and the name is read through the pointer that is then moved away.
PoclaDictationManager::PoclaDictationManager(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_recordedAudioPowerHistory(audioPowerHistoryLength, minimumAudioPowerSample)
    , m_transcriptionProviderDisplayName(dependencies.provider->displayName())
    , m_transcriptionProvider(std::move(dependencies.provider))
    , m_audioEngine(std::move(dependencies.audioCapture))
    , m_permissions(std::move(dependencies.permissions))
    , m_clock(*dependencies.clock)
{
}

PoclaDictationManager::~PoclaDictationManager()
{
    // The capture goes first, since its handler holds a bare pointer to this manager and passes
    // buffers to the session.
    stopAudioCapture();
    if (m_activeTranscriptionSession)
        m_activeTranscriptionSession->cancel();
}

// While one of these flags is up a new start is refused; when none is, cancelDictation() has
// nothing to undo.
bool PoclaDictationManager::isDictationBusy() const
{
    return m_isPreparingToRecord || m_isRecordingFromMicrophoneButton || m_isRecordingFromKeyboardShortcut
        || m_isFinalizingTranscript;
}

QString PoclaDictationManager::currentPermissionProblemName() const
{
    if (!m_currentPermissionProblem)
        return {};
    return *m_currentPermissionProblem == PoclaDictationPermissionProblem::microphoneAccessDenied
        ? QStringLiteral("microphoneAccessDenied")
        : QStringLiteral("speechRecognitionDenied");
}

// MARK: start

QCoro::Task<> PoclaDictationManager::startShortcutDictation(QString draftText, PoclaDictationDraftCallbacks callbacks,
                                                            CancelTokenPtr callerTask)
{
    // With a blank draft, even one of spaces or line breaks, the spoken text is submitted when the
    // dictation finishes. With text in it, such as "fix the", the words are joined to the draft
    // and handed back for editing instead.
    const bool submitWhenFinished = draftText.trimmed().isEmpty();
    co_await startDictation(PoclaDictationStartSource::keyboardShortcut, std::move(draftText), std::move(callbacks),
                            submitWhenFinished, std::move(callerTask));
}

// After each wait the manager may be gone, the caller may have let go of the shortcut, or another
// request may have taken over, so every co_await here is followed by a check before any member is
// touched.
QCoro::Task<> PoclaDictationManager::startDictation(PoclaDictationStartSource source, QString draftText,
                                                    PoclaDictationDraftCallbacks callbacks, bool submitWhenFinished,
                                                    CancelTokenPtr callerTask)
{
    if (isDictationBusy())
        co_return;
    log(QStringLiteral("start requested (%1)").arg(caseName(source)));
    // A start without a caller's token never counts as cancelled by the caller.
    const auto callerCancelled = [&callerTask] { return callerTask && callerTask->isCancelled(); };

    if (needsInitialPermissionRequest()) {
        log(QStringLiteral("requesting initial permissions"));
        if (!co_await ifOwnerLives(this, ClockDelay(m_clock, initialPermissionPause, this, callerTask)))
            co_return;
    }

    // Marks this start as the current one. A later start replaces the identifier and a stop or
    // cancel renews it, so the comparison after the permission wait tells whether this start is
    // still wanted.
    const QUuid request = QUuid::createUuid();
    m_pendingStartRequestIdentifier = request;
    setLastErrorMessage(std::nullopt);
    setCurrentPermissionProblem(std::nullopt);
    setFlag(&PoclaDictationManager::m_isPreparingToRecord, true, &PoclaDictationManager::isPreparingToRecordChanged);

    const auto permissions = co_await ifOwnerLives(this, requestPermissionsIfNeeded());
    if (!permissions)
        co_return;
    const bool granted = *permissions;
    // Enough for a start that ends this early: the preparing flag is all that has been raised, and
    // no session or recording state exists yet.
    const auto endStart = [this](const QString& message) {
        log(message);
        setFlag(&PoclaDictationManager::m_isPreparingToRecord, false,
                &PoclaDictationManager::isPreparingToRecordChanged);
    };
    if (!granted)
        co_return endStart(QStringLiteral("permissions missing or denied"));
    if (callerCancelled())
        co_return endStart(QStringLiteral("start cancelled (shortcut released during permission check)"));
    if (m_pendingStartRequestIdentifier != request)
        co_return endStart(QStringLiteral("start request superseded"));

    // From here until the session is opened there is no co_await, so the state of the new
    // dictation is put in place in one go.
    m_draftTextBeforeCurrentDictation = draftText;
    m_latestRecognizedText.clear();
    m_draftCallbacks = std::move(callbacks);
    m_activeStartSource = source;
    m_shouldAutomaticallySubmitFinalDraft = submitWhenFinished;
    m_hasFinishedCurrentDictationSession = false;
    const bool fromButton = source == PoclaDictationStartSource::microphoneButton;
    setFlag(&PoclaDictationManager::m_isFinalizingTranscript, false,
            &PoclaDictationManager::isFinalizingTranscriptChanged);
    setFlag(&PoclaDictationManager::m_isRecordingFromMicrophoneButton, fromButton,
            &PoclaDictationManager::isRecordingFromMicrophoneButtonChanged);
    setFlag(&PoclaDictationManager::m_isRecordingFromKeyboardShortcut, !fromButton,
            &PoclaDictationManager::isRecordingFromKeyboardShortcutChanged);
    setFlag(&PoclaDictationManager::m_isKeyboardShortcutSessionActiveOrFinalizing, !fromButton,
            &PoclaDictationManager::isKeyboardShortcutSessionActiveOrFinalizingChanged);
    resetAudioPowerMeter();
    setMicrophoneButtonRecordingStartedAt(QDateTime());
    // Ties this dictation's callbacks and coroutines together. If the number is 5 here and a
    // cancel raises it to 6, a transcript posted for 5 is dropped when it arrives.
    const quint64 setup = ++m_sessionSetup;

    // The recording flags have been published by now, so a cancelled start needs the full reset
    // and not just endStart().
    if (callerCancelled()) {
        log(QStringLiteral("start cancelled (shortcut released before recording began)"));
        co_return resetDictationState();
    }

    const auto began = co_await ifOwnerLives(this, beginRecognitionSession(setup));
    // A stale opening belongs to a dictation that has already been reset. The members may serve a
    // newer one by now, so this start leaves them as they are.
    if (!began || began->isStale)
        co_return;
    const Opening& opening = *began;
    if (opening.error) {
        setFlag(&PoclaDictationManager::m_isPreparingToRecord, false,
                &PoclaDictationManager::isPreparingToRecordChanged);
        // The message outlives the reset below, which doesn't clear it; the next start does.
        setLastErrorMessage(
            userFacingErrorMessage(*opening.error, QStringLiteral("couldn't start voice input. try again.")));
        Console::print(QStringLiteral("❌ PoclaDictationManager: failed to start recognition session (%1): %2")
                           .arg(m_transcriptionProviderDisplayName, opening.error->description));
        co_return resetDictationState();
    }
    // The release may have come while the provider or the microphone was opening. Both can be
    // running here, so they are stopped before the state is reset.
    if (callerCancelled()) {
        log(QStringLiteral("start cancelled (shortcut released during session start)"));
        stopAudioCapture();
        if (m_activeTranscriptionSession)
            m_activeTranscriptionSession->cancel();
        co_return resetDictationState();
    }
    // A stop during the opening has already moved the dictation on to finalizing; a start time set
    // now would show a recording that is over.
    if (fromButton && !m_isFinalizingTranscript)
        setMicrophoneButtonRecordingStartedAt(m_clock.now());
    setFlag(&PoclaDictationManager::m_isPreparingToRecord, false, &PoclaDictationManager::isPreparingToRecordChanged);
    log(QStringLiteral("recognition session started"));
}

// Wraps a handler so that it runs later from the manager's event loop, even when the provider
// calls back in the middle of a call made from here. The value is copied into the queued call. The
// manager's life and the setup number are tested when the call runs, because the dictation can end
// between posting and running.
template <typename Arg>
std::function<void(const Arg&)> PoclaDictationManager::callbackFor(quint64 setup,
                                                                   void (PoclaDictationManager::*handler)(const Arg&))
{
    return [self = QPointer<PoclaDictationManager>(this), setup, handler](const Arg& value) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, setup, handler, value] {
                if (self && self->m_sessionSetup == setup)
                    (self.data()->*handler)(value);
            },
            Qt::QueuedConnection);
    };
}

QCoro::Task<PoclaDictationManager::Opening> PoclaDictationManager::beginRecognitionSession(quint64 setup)
{
    // A session left from before is cancelled while the pointer still reaches it; after that no
    // captured buffer can find it.
    if (m_activeTranscriptionSession) {
        m_activeTranscriptionSession->cancel();
        setActiveTranscriptionSession(nullptr);
    }
    log(QStringLiteral("opening transcription provider ") + m_transcriptionProviderDisplayName);
    // Kept apart from the owner check: a session that opens late must still be cancelled.
    const QPointer<PoclaDictationManager> self(this);
    auto started = co_await m_transcriptionProvider->startStreamingSession(
        effectiveKeyterms(), callbackFor<QString>(setup, &PoclaDictationManager::handleTranscriptUpdate),
        callbackFor<QString>(setup, &PoclaDictationManager::handleFinalTranscript),
        callbackFor<Error>(setup, &PoclaDictationManager::handleTranscriptionError));
    // The pointer is tested first, because the setup number can't be read once the manager is
    // gone.
    if (!self || setup != m_sessionSetup) {
        // The session this was opened for has ended; a late session must not record anything.
        if (started.session)
            started.session->cancel();
        if (self)
            log(QStringLiteral("start request superseded"));
        co_return Opening{std::nullopt, true};
    }
    // Returned rather than shown: startDictation() turns provider and microphone errors alike into
    // the user's message.
    if (started.error)
        co_return Opening{started.error, false};
    setActiveTranscriptionSession(started.session);
    log(QStringLiteral("provider ready, starting audio engine"));
    if (m_isFinalizingTranscript) {
        // Released while the session was opening: ask for the text at once rather than record
        // what is said after the release.
        started.session->requestFinalTranscript();
        co_return Opening{};
    }
    // The session is in place before the capture starts, so the very first buffer finds it in
    // handleCapturedBuffer().
    const std::optional<Error> captureError = co_await startAudioCapture();
    if (!self || setup != m_sessionSetup)
        co_return Opening{std::nullopt, true}; // cancelled while the microphone opened: the cancel closed it
    co_return Opening{captureError, false};
}

// MARK: permissions

bool PoclaDictationManager::needsInitialPermissionRequest() const
{
    // True when a start would have to ask the user. An undetermined speech permission counts only
    // if the provider needs it.
    return m_permissions->microphoneAuthorization() == AuthorizationStatus::notDetermined
        || (m_transcriptionProvider->requiresSpeechRecognitionPermission()
            && m_permissions->speechRecognitionAuthorization() == AuthorizationStatus::notDetermined);
}

QCoro::Task<bool> PoclaDictationManager::requestPermissionsIfNeeded()
{
    // The local copy keeps the request alive during the wait, as the start that made it drops the
    // member before finishing it. A finished request must not be awaited: its signal has been sent
    // and would not come again.
    if (const auto running = m_activePermissionRequestTask) {
        if (!running->isFinished())
            co_await qCoro(running.get(), &PermissionRequest::finished);
        co_return running->isGranted();
    }
    // Shortly after a request no new one is made. The microphone's present status decides, and
    // only denied or restricted counts as a refusal.
    if (m_lastPermissionRequestCompletedAt
        && m_clock.monotonic() - *m_lastPermissionRequestCompletedAt < permissionAnswerReuse) {
        const AuthorizationStatus microphone = m_permissions->microphoneAuthorization();
        co_return microphone != AuthorizationStatus::denied&& microphone != AuthorizationStatus::restricted;
    }
    const auto request = std::make_shared<PermissionRequest>();
    m_activePermissionRequestTask = request;
    const auto answer = co_await ifOwnerLives(this, performPermissionRequests());
    if (answer) {
        // Dropped before finish() wakes the waiting starts; the local pointer keeps the request
        // alive until they have their answer.
        m_activePermissionRequestTask.reset();
        m_lastPermissionRequestCompletedAt = m_clock.monotonic();
    }
    // Other starts may be waiting on this request, whether or not the manager still lives.
    const bool granted = answer.value_or(false);
    request->finish(granted);
    co_return granted;
}

// Asks one after the other, the microphone first. A refused microphone ends the request there, so
// the speech question isn't put for a dictation that couldn't record anyway.
QCoro::Task<bool> PoclaDictationManager::performPermissionRequests()
{
    const auto microphone = co_await ifOwnerLives(this, requestMicrophonePermissionIfNeeded());
    if (!microphone)
        co_return false;
    if (!*microphone) {
        setLastErrorMessage(QStringLiteral("microphone permission is required for push to talk."));
        co_return false;
    }
    if (!m_transcriptionProvider->requiresSpeechRecognitionPermission())
        co_return true;
    const auto speech = co_await ifOwnerLives(this, requestSpeechRecognitionPermissionIfNeeded());
    if (!speech)
        co_return false;
    if (!*speech)
        setLastErrorMessage(QStringLiteral("speech recognition permission is required for push to talk."));
    co_return *speech;
}

QCoro::Task<bool> PoclaDictationManager::requestMicrophonePermissionIfNeeded()
{
    bool granted = false;
    switch (m_permissions->microphoneAuthorization()) {
    case AuthorizationStatus::authorized:
        granted = true;
        break;
    case AuthorizationStatus::notDetermined: {
        const auto answer = co_await ifOwnerLives(this, m_permissions->requestMicrophoneAccess());
        if (!answer)
            co_return false;
        granted = *answer;
        break;
    }
    // Any status besides the two above, such as denied, is taken as a refusal without asking
    // again.
    default:
        break;
    }
    // A grant also clears the problem left by an earlier refusal.
    setCurrentPermissionProblem(granted ? std::nullopt
                                        : std::optional(PoclaDictationPermissionProblem::microphoneAccessDenied));
    co_return granted;
}

QCoro::Task<bool> PoclaDictationManager::requestSpeechRecognitionPermissionIfNeeded()
{
    bool granted = false;
    switch (m_permissions->speechRecognitionAuthorization()) {
    case AuthorizationStatus::authorized:
        granted = true;
        break;
    case AuthorizationStatus::notDetermined: {
        const auto answer = co_await ifOwnerLives(this, m_permissions->requestSpeechRecognitionAuthorization());
        if (!answer)
            co_return false;
        // This request answers with a status rather than yes or no, and anything but authorized is
        // a refusal.
        granted = *answer == AuthorizationStatus::authorized;
        break;
    }
    default:
        break;
    }
    // The microphone's step has run before and left no problem behind, or this one would not have
    // been reached; the result here can therefore overwrite the field.
    setCurrentPermissionProblem(granted ? std::nullopt
                                        : std::optional(PoclaDictationPermissionProblem::speechRecognitionDenied));
    co_return granted;
}

// MARK: stop, finish, cancel

void PoclaDictationManager::stopDictation(PoclaDictationStartSource source)
{
    // Done ahead of every check, so that a start still waiting for permissions finds itself
    // superseded and doesn't go on to open the microphone after the release.
    renewPendingStartRequest();
    // The active source is set only once permissions are granted. A stop during the permission
    // wait therefore ends here, with just the preparing flag to take back, and so does a stop for
    // a source that isn't the active one.
    if (m_activeStartSource != source) {
        setFlag(&PoclaDictationManager::m_isPreparingToRecord, false,
                &PoclaDictationManager::isPreparingToRecordChanged);
        return;
    }
    if (m_isFinalizingTranscript)
        return;
    log(QStringLiteral("stop requested (%1)").arg(caseName(source)));
    setFlag(&PoclaDictationManager::m_isRecordingFromMicrophoneButton, false,
            &PoclaDictationManager::isRecordingFromMicrophoneButtonChanged);
    setFlag(&PoclaDictationManager::m_isRecordingFromKeyboardShortcut, false,
            &PoclaDictationManager::isRecordingFromKeyboardShortcutChanged);
    setFlag(&PoclaDictationManager::m_isFinalizingTranscript, true,
            &PoclaDictationManager::isFinalizingTranscriptChanged);
    const PoclaStreamingTranscriptionSessionPtr session = m_activeTranscriptionSession;
    // The session names its own wait in seconds: 8.0 becomes 8000 ms. A stop can also come before
    // the session has opened; then the fixed delay applies, and beginRecognitionSession() asks for
    // the text if the session opens in time.
    const auto delay = session
        ? std::chrono::milliseconds(std::llround(session->finalTranscriptFallbackDelaySeconds() * 1000))
        : fallbackWithoutSession;
    cancelFinalizeFallback();
    m_captureFinishing = finalizeOnceCaptured(session, delay, m_shouldAutomaticallySubmitFinalDraft);
}

QCoro::Task<> PoclaDictationManager::finalizeOnceCaptured(PoclaStreamingTranscriptionSessionPtr session,
                                                          std::chrono::milliseconds delay, bool submit)
{
    // Taken before the wait for the microphone, to recognize afterwards whether the same dictation
    // is still running.
    const quint64 setup = m_sessionSetup;
    // What the microphone caught up to the stop and had not yet handed on is recognized too: the
    // last word said before the release.
    if (!co_await ifOwnerLives(this, m_audioEngine->finish()))
        co_return;
    if (!isStillFinalizing(setup))
        co_return; // ended meanwhile (a cancel, an error)
    // There is nobody to ask for a final text yet, so the timer ends the dictation unless a
    // session opens and answers first.
    if (!session)
        co_return scheduleFinalizeFallback(delay, submit);
    // On a busy machine the recognizer may still be behind the microphone here; its final text
    // can't come before it has heard the end, so the wait for it starts from there (asked before
    // the final text, so the answer doesn't queue behind it). One that never catches up is given
    // up on.
    scheduleFinalizeFallback(recognizerCatchUpLimit, submit);
    session->whenAudioTakenIn([self = QPointer<PoclaDictationManager>(this), setup, delay, submit] {
        if (self && self->isStillFinalizing(setup))
            self->scheduleFinalizeFallback(delay, submit);
    });
    session->requestFinalTranscript();
}

// The setup number shows a reset. The finished flag covers the short stretch inside
// finishDictation() before its reset, when callbacks and the tearing down may lead back here.
bool PoclaDictationManager::isStillFinalizing(quint64 setup) const
{
    return setup == m_sessionSetup && !m_hasFinishedCurrentDictationSession;
}

// Bounds the finalizing: if no final text has come when the timer fires, the dictation ends with
// the latest text it has.
void PoclaDictationManager::scheduleFinalizeFallback(std::chrono::milliseconds delay, bool submit)
{
    m_finalizeFallbackWorkItem = m_clock.schedule(delay, this, [this, submit] { finishDictation(submit); });
}

// Reached from the final transcript, the fallback timer, or an error that follows some recognized
// text. The flag stops a second entry while this one is at work; after the reset has lowered it
// again, the cancelled timer and the raised setup number keep late arrivals out.
void PoclaDictationManager::finishDictation(bool submit)
{
    if (m_hasFinishedCurrentDictationSession)
        return;
    m_hasFinishedCurrentDictationSession = true;
    cancelFinalizeFallback();
    // Text and callbacks are copied out first, because the reset clears both and the submit
    // callback is called after it. That callback gets the text even when it is empty, whereas a
    // draft is updated only with text.
    const QString text = composeFinalDraftText(m_latestRecognizedText);
    const std::optional<PoclaDictationDraftCallbacks> callbacks = m_draftCallbacks;
    if (!submit && !text.isEmpty() && callbacks && callbacks->updateDraftText)
        callbacks->updateDraftText(text);
    stopAudioCapture();
    if (m_activeTranscriptionSession)
        m_activeTranscriptionSession->cancel();
    resetDictationState();
    // The engine is idle here, so the caller may start the next session from this callback.
    if (submit && callbacks && callbacks->submitDraftText)
        callbacks->submitDraftText(text);
}

// With restoreDraft the caller gets the draft joined with what was recognized so far; without it
// no callback is made. Nothing is submitted either way.
void PoclaDictationManager::cancelDictation(bool restoreDraft)
{
    renewPendingStartRequest();
    if (!isDictationBusy())
        return;
    cancelFinalizeFallback();
    if (restoreDraft && m_draftCallbacks && m_draftCallbacks->updateDraftText)
        m_draftCallbacks->updateDraftText(composeFinalDraftText(m_latestRecognizedText));
    stopAudioCapture();
    if (m_activeTranscriptionSession)
        m_activeTranscriptionSession->cancel();
    resetDictationState();
}

void PoclaDictationManager::cancelFinalizeFallback()
{
    m_finalizeFallbackWorkItem.cancel();
}

// Brings the state back to idle but stops neither the capture nor the session; finishing and
// cancelling do that before they call it. The last error and the permission problem stay, so the
// user can still read them.
void PoclaDictationManager::resetDictationState()
{
    renewPendingStartRequest();
    // Retires the provider callbacks already queued and the coroutines still suspended, which
    // compare the number they carry with this one.
    ++m_sessionSetup;
    cancelFinalizeFallback();
    setActiveTranscriptionSession(nullptr);
    m_draftCallbacks.reset();
    m_activeStartSource.reset();
    m_draftTextBeforeCurrentDictation.clear();
    m_latestRecognizedText.clear();
    m_shouldAutomaticallySubmitFinalDraft = false;
    m_hasFinishedCurrentDictationSession = false;
    setFlag(&PoclaDictationManager::m_isPreparingToRecord, false, &PoclaDictationManager::isPreparingToRecordChanged);
    setFlag(&PoclaDictationManager::m_isRecordingFromMicrophoneButton, false,
            &PoclaDictationManager::isRecordingFromMicrophoneButtonChanged);
    setFlag(&PoclaDictationManager::m_isRecordingFromKeyboardShortcut, false,
            &PoclaDictationManager::isRecordingFromKeyboardShortcutChanged);
    // stopDictation() leaves this flag up, so for a shortcut it spans the recording and the
    // finalizing after it.
    setFlag(&PoclaDictationManager::m_isKeyboardShortcutSessionActiveOrFinalizing, false,
            &PoclaDictationManager::isKeyboardShortcutSessionActiveOrFinalizingChanged);
    setFlag(&PoclaDictationManager::m_isFinalizingTranscript, false,
            &PoclaDictationManager::isFinalizingTranscriptChanged);
    resetAudioPowerMeter();
    setMicrophoneButtonRecordingStartedAt(QDateTime());
}

// Joins with one space unless the draft already ends in a space or line break: "fix" and " the bug
// " give "fix the bug". If nothing was recognized the draft comes back untouched, its own spaces
// included; a blank draft is replaced by the text.
QString PoclaDictationManager::composeFinalDraftText(const QString& recognized) const
{
    QString text = recognized.trimmed();
    const QString& draft = m_draftTextBeforeCurrentDictation;
    if (text.isEmpty())
        return draft;
    if (draft.trimmed().isEmpty())
        return text;
    if (draft.endsWith(QLatin1Char(' ')) || draft.endsWith(QLatin1Char('\n')))
        return draft + text;
    return draft + QLatin1Char(' ') + text;
}

QString PoclaDictationManager::userFacingErrorMessage(const Error& error, const QString& fallback)
{
    // The message meant for users wins over the technical description, provided it isn't blank.
    if (error.userMessage) {
        QString described = error.userMessage->trimmed();
        if (!described.isEmpty())
            return described;
    }
    QString description = error.description.trimmed();
    // The stock sentence tells the user nothing, so the fallback replaces it. The match is exact,
    // down to the curly apostrophe.
    if (description.isEmpty() || description == QStringLiteral("The operation couldn’t be completed."))
        return fallback;
    return description;
}

// MARK: provider callbacks

void PoclaDictationManager::handleTranscriptUpdate(const QString& text)
{
    // Replaces the earlier text instead of adding to it, so an update has to carry the whole
    // transcript so far.
    m_latestRecognizedText = text;
    // How far the recognizer has got, which on a busy machine may be well behind the microphone.
    log(QStringLiteral("recognized so far: \"%1\"").arg(text));
}

void PoclaDictationManager::handleFinalTranscript(const QString& text)
{
    m_latestRecognizedText = text;
    // A final text that comes before the stop is only kept; the recording goes on until the user
    // ends it.
    if (m_isFinalizingTranscript)
        finishDictation(m_shouldAutomaticallySubmitFinalDraft);
}

void PoclaDictationManager::handleTranscriptionError(const Error& error)
{
    if (m_hasFinishedCurrentDictationSession)
        return;
    // Once the user has stopped and some text is there, an error costs little: the dictation
    // finishes with that text and no message is shown.
    if (m_isFinalizingTranscript && !m_latestRecognizedText.trimmed().isEmpty())
        return finishDictation(m_shouldAutomaticallySubmitFinalDraft);
    Console::print(
        QStringLiteral("❌ Pocla dictation error (%1): %2").arg(m_transcriptionProviderDisplayName, error.description));
    setLastErrorMessage(userFacingErrorMessage(error, QStringLiteral("couldn't transcribe that. try again.")));
    // The draft callback isn't called, so the caller's draft stays as it is.
    cancelDictation(false);
}

// MARK: capture and level meter

QStringList PoclaDictationManager::effectiveKeyterms() const
{
    QStringList terms;
    QStringList seen;
    // The built-in terms come first and the first spelling wins: with "Codex" built in, a
    // contextual " codex " is trimmed, found equal without regard to case and skipped. The order
    // is otherwise kept.
    for (const QString& term : defaultKeyterms + m_contextualKeyterms) {
        const QString trimmed = term.trimmed();
        const QString folded = trimmed.toLower();
        if (trimmed.isEmpty() || seen.contains(folded))
            continue;
        seen.append(folded);
        terms.append(trimmed);
    }
    return terms;
}

QCoro::Task<std::optional<Error>> PoclaDictationManager::startAudioCapture()
{
    // The capture is owned by the engine and stopped before it goes, so the handler never outlives it.
    return m_audioEngine->start([this](const AudioBuffer& buffer) { handleCapturedBuffer(buffer); });
}

void PoclaDictationManager::stopAudioCapture()
{
    m_audioEngine->stop();
}

// The capture thread reads this pointer under the lock. The main thread reads it without, which
// holds only as long as it is written nowhere but here and on that thread.
void PoclaDictationManager::setActiveTranscriptionSession(PoclaStreamingTranscriptionSessionPtr session)
{
    {
        std::lock_guard lock(m_activeSessionMutex);
        std::swap(m_activeTranscriptionSession, session);
    }
    // The previous session (if this was its last holder) goes here, outside the lock.
}

void PoclaDictationManager::handleCapturedBuffer(const AudioBuffer& buffer)
{
    PoclaStreamingTranscriptionSessionPtr session;
    {
        std::lock_guard lock(m_activeSessionMutex);
        session = m_activeTranscriptionSession;
    }
    // Called outside the lock, so a slow session doesn't hold up the main thread. The local copy
    // keeps the session alive if it is replaced meanwhile.
    if (session)
        session->appendAudioBuffer(buffer);
    // The meter's fields and signals belong to the manager's thread, so only the computed level is
    // handed over.
    if (const auto level = measureAudioPowerLevel(buffer))
        QMetaObject::invokeMethod(
            this, [this, level = *level] { applyAudioPowerLevel(level); }, Qt::QueuedConnection);
}

// The loudness of the first channel as a root mean square, scaled by the gain and held within 0 to
// 1. Samples of 0.3 and -0.3 have a mean square of 0.09 and so a level of 0.3 before the gain. An
// empty or unreadable buffer gives no level, which leaves the meter as it was.
std::optional<float> PoclaDictationManager::measureAudioPowerLevel(const AudioBuffer& buffer)
{
    const qsizetype frames = buffer.frameLength();
    if (!buffer.hasReadableSamples() || frames == 0)
        return std::nullopt;
    float sumOfSquares = 0;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const float sample = buffer.sample(frame, 0);
        sumOfSquares += sample * sample;
    }
    const float rms = std::sqrt(sumOfSquares / float(frames));
    return std::clamp(rms * audioPowerGain, 0.0f, 1.0f);
}

void PoclaDictationManager::applyAudioPowerLevel(float level)
{
    // The meter rises at once and falls gradually, by one factor per buffer. Were the decay 0.5, a
    // level of 0.8 followed by silence would read 0.4, then 0.2.
    const qreal smoothed = std::max(m_currentAudioPowerLevel * audioPowerDecay, qreal(level));
    if (smoothed != m_currentAudioPowerLevel) {
        m_currentAudioPowerLevel = smoothed;
        emit currentAudioPowerLevelChanged();
    }
    const auto now = m_clock.monotonic();
    // The history moves by time, not by buffer, so its pace doesn't depend on the buffer size.
    // Levels that arrive within the interval are left out of it.
    if (m_lastRecordedAudioPowerSampleTime && now - *m_lastRecordedAudioPowerSampleTime < audioPowerSampleInterval)
        return;
    m_lastRecordedAudioPowerSampleTime = now;
    // The history takes the measured level rather than the smoothed one, raised to the minimum so
    // that silence still shows.
    appendAudioPowerSample(std::max(qreal(level), minimumAudioPowerSample));
}

void PoclaDictationManager::appendAudioPowerSample(qreal sample)
{
    m_recordedAudioPowerHistory.append(sample);
    // The list starts out full, so each new sample pushes out the oldest and the length stays the
    // same.
    while (m_recordedAudioPowerHistory.size() > audioPowerHistoryLength)
        m_recordedAudioPowerHistory.removeFirst();
    emit recordedAudioPowerHistoryChanged();
}

void PoclaDictationManager::resetAudioPowerMeter()
{
    if (m_currentAudioPowerLevel != 0) {
        m_currentAudioPowerLevel = 0;
        emit currentAudioPowerLevelChanged();
    }
    // Refilled rather than emptied, so the history has its full length before the first sample
    // too.
    m_recordedAudioPowerHistory = QList<qreal>(audioPowerHistoryLength, minimumAudioPowerSample);
    emit recordedAudioPowerHistoryChanged();
    // Without a last time, the first buffer of the next dictation is recorded at once.
    m_lastRecordedAudioPowerSampleTime.reset();
}

// MARK: published state

void PoclaDictationManager::setFlag(bool PoclaDictationManager::*field, bool value,
                                    void (PoclaDictationManager::*changed)())
{
    // Signals go out only for a real change, and after the field is written, so a handler reads
    // the new value.
    if (this->*field == value)
        return;
    this->*field = value;
    emit(this->*changed)();
}

void PoclaDictationManager::setLastErrorMessage(std::optional<QString> message)
{
    if (m_lastErrorMessage == message)
        return;
    m_lastErrorMessage = std::move(message);
    emit lastErrorMessageChanged();
}

void PoclaDictationManager::setCurrentPermissionProblem(std::optional<PoclaDictationPermissionProblem> problem)
{
    if (m_currentPermissionProblem == problem)
        return;
    m_currentPermissionProblem = problem;
    emit currentPermissionProblemChanged();
}

void PoclaDictationManager::setMicrophoneButtonRecordingStartedAt(const QDateTime& date)
{
    // A null date means that no recording is running; two of them compare equal, so repeated
    // resets send no signal.
    if (m_microphoneButtonRecordingStartedAt == date)
        return;
    m_microphoneButtonRecordingStartedAt = date;
    emit microphoneButtonRecordingStartedAtChanged();
}

} // namespace kolvi
