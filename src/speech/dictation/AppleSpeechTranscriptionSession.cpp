/*
 * Runs one live recognition: start() opens the recognizer's task, audio buffers are appended to
 * it, and its results come back through handleRecognition(), which passes the text on and keeps
 * the newest. requestFinalTranscript() closes the audio, after which a final result, or an error
 * once text was heard, leads to the one final delivery. cancel() ends the task and also runs on
 * destruction.
 */
#include "speech/dictation/AppleSpeechTranscriptionSession.h"

namespace kolvi {

AppleSpeechTranscriptionSession::AppleSpeechTranscriptionSession(
    PoclaTranscriptionProvider::TextCallback onTranscriptUpdate,
    PoclaTranscriptionProvider::TextCallback onFinalTranscriptReady, PoclaTranscriptionProvider::ErrorCallback onError)
    : m_onTranscriptUpdate(std::move(onTranscriptUpdate))
    , m_onFinalTranscriptReady(std::move(onFinalTranscriptReady))
    , m_onError(std::move(onError))
{
}

std::shared_ptr<AppleSpeechTranscriptionSession> AppleSpeechTranscriptionSession::start(
    SpeechRecognizer& recognizer, PoclaTranscriptionProvider::TextCallback onTranscriptUpdate,
    PoclaTranscriptionProvider::TextCallback onFinalTranscriptReady, PoclaTranscriptionProvider::ErrorCallback onError)
{
    // The constructor is private, so std::make_shared can't reach it.
    std::shared_ptr<AppleSpeechTranscriptionSession> session(new AppleSpeechTranscriptionSession(
        std::move(onTranscriptUpdate), std::move(onFinalTranscriptReady), std::move(onError)));
    // The session owns the task, so a handler holding the session strongly could keep both alive
    // for good; with a weak pointer, a result that comes after the session is gone is dropped.
    std::weak_ptr<AppleSpeechTranscriptionSession> weak = session;
    session->m_recognitionTask = recognizer.recognitionTask(
        [weak](const std::optional<RecognitionResult>& result, const std::optional<Error>& error) {
            if (const auto alive = weak.lock())
                alive->handleRecognition(result, error);
        });
    return session;
}

AppleSpeechTranscriptionSession::~AppleSpeechTranscriptionSession()
{
    AppleSpeechTranscriptionSession::cancel();
}

void AppleSpeechTranscriptionSession::appendAudioBuffer(const AudioBuffer& buffer)
{
    if (m_hasRequestedFinalTranscript)
        return;
    m_recognitionTask->append(buffer);
}

void AppleSpeechTranscriptionSession::whenAudioTakenIn(std::function<void()> takenIn)
{
    m_recognitionTask->whenTakenIn(std::move(takenIn));
}

void AppleSpeechTranscriptionSession::requestFinalTranscript()
{
    // exchange() returns the old value, so the audio is ended once even if this is called again;
    // appends that begin afterwards return early.
    if (m_hasRequestedFinalTranscript.exchange(true))
        return;
    m_recognitionTask->endAudio();
}

void AppleSpeechTranscriptionSession::cancel()
{
    if (!m_isRecognitionRunning)
        return;
    m_isRecognitionRunning = false;
    m_recognitionTask->cancel();
}

void AppleSpeechTranscriptionSession::deliverFinal(const QString& text)
{
    if (m_hasDeliveredFinalTranscript)
        return;
    m_hasDeliveredFinalTranscript = true;
    m_onFinalTranscriptReady(text);
}

void AppleSpeechTranscriptionSession::handleRecognition(const std::optional<RecognitionResult>& result,
                                                        const std::optional<Error>& error)
{
    if (result) {
        m_latestRecognizedText = result->formattedString;
        m_onTranscriptUpdate(m_latestRecognizedText);
        if (result->isFinal)
            deliverFinal(m_latestRecognizedText);
        return;
    }
    if (!error)
        return;
    // With "open the" heard and the final text requested, an error delivers "open the"; with blank
    // text or no request the error is reported instead. After a final delivery, deliverFinal()
    // ignores the repeat.
    if (m_hasRequestedFinalTranscript && !m_latestRecognizedText.trimmed().isEmpty()) {
        deliverFinal(m_latestRecognizedText);
        return;
    }
    m_onError(*error);
}

} // namespace kolvi
