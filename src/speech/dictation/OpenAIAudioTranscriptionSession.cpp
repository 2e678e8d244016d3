/*
 * Collects a recording as 16-bit PCM and, once the final text is requested, uploads it whole as a
 * WAV file and reports the text or an error. appendAudioBuffer() fills the buffer;
 * requestFinalTranscript() copies it and queues deliverTranscription(), which has transcribe()
 * send it and transcriptOf() read the reply. The mutex guards the buffer, the request and cancel
 * flags and the upload token. The session must be owned by a shared_ptr, and a final request takes
 * effect once, and not after cancel().
 */
#include "speech/dictation/OpenAIAudioTranscriptionSession.h"

#include "platform/Console.h"
#include "platform/GraphemeText.h"
#include "platform/UrlPolicy.h"
#include "speech/dictation/WAVData.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUuid>

namespace kolvi {

namespace {

Error providerError(const QString& message)
{
    return Error::described(QStringLiteral("OpenAIAudioTranscriptionProviderError"), 0, message);
}

// The body as UTF-8 text; absent when it is not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray& body)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens on conversion to QString, so the type is spelled out: with auto, hasError()
    // would be asked too early.
    QString text = decoder(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> transcriptFromJson(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue text = document.object().value(QStringLiteral("text"));
    if (!document.isObject() || !text.isString())
        return std::nullopt;
    return text.toString().trimmed();
}

// A success reply with a string "text" counts even when that string is empty. Other success bodies
// are taken as plain text, where an empty or non-UTF-8 body is a failure. {"text":" hi "} and a
// plain " hi " both give "hi".
Result<QString> transcriptOf(const HttpResponse& response)
{
    using Outcome = Result<QString>;
    if (!response.isSuccess()) {
        // A server may answer with a whole error page; the message keeps only its beginning.
        const QString text = GraphemeText::truncated(utf8Text(response.body).value_or(QStringLiteral("Unknown error")),
                                                     OpenAIAudioTranscriptionSession::errorBodyLimit);
        return Outcome::failure(providerError(QStringLiteral("OpenAI transcription failed: ") + text));
    }
    if (auto text = transcriptFromJson(response.body))
        return Outcome::success(*text);
    const QString plain = utf8Text(response.body).value_or(QString()).trimmed();
    if (plain.isEmpty())
        return Outcome::failure(providerError(QStringLiteral("OpenAI transcription returned an empty transcript.")));
    return Outcome::success(plain);
}

} // namespace

OpenAIAudioTranscriptionSession::OpenAIAudioTranscriptionSession(
    Settings settings, Clock& clock, QStringList keyterms, PoclaTranscriptionProvider::TextCallback onTranscriptUpdate,
    PoclaTranscriptionProvider::TextCallback onFinalTranscriptReady, PoclaTranscriptionProvider::ErrorCallback onError)
    : m_settings(std::move(settings))
    , m_keyterms(std::move(keyterms))
    , m_onTranscriptUpdate(std::move(onTranscriptUpdate))
    , m_onFinalTranscriptReady(std::move(onFinalTranscriptReady))
    , m_onError(std::move(onError))
    , m_urlSession(std::make_unique<HttpClient>(clock))
{
}

OpenAIAudioTranscriptionSession::~OpenAIAudioTranscriptionSession()
{
    OpenAIAudioTranscriptionSession::cancel();
}

void OpenAIAudioTranscriptionSession::appendAudioBuffer(const AudioBuffer& buffer)
{
    // Converted before locking, so the lock is held only for the append.
    const auto samples = m_audioPCM16Converter.convertToPCM16Data(buffer);
    if (!samples || samples->isEmpty())
        return;
    std::lock_guard lock(m_stateMutex);
    if (!m_hasRequestedFinalTranscript && !m_isCancelled)
        m_bufferedPCM16AudioData.append(*samples);
}

void OpenAIAudioTranscriptionSession::requestFinalTranscript()
{
    QByteArray recording;
    CancelTokenPtr uploadTask;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_hasRequestedFinalTranscript || m_isCancelled)
            return;
        // Flag, copy and token change under one lock, so audio appended later is left out and a
        // later cancel() finds the token of this upload.
        m_hasRequestedFinalTranscript = true;
        recording = m_bufferedPCM16AudioData;
        uploadTask = m_transcriptionUploadTask = CancelToken::create();
    }
    // The upload starts from the event loop, like a task of its own, and keeps the session
    // alive until it ends; cancel() ends it early.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this(), recording = std::move(recording), uploadTask] {
            // A session destroyed before the event loop gets here uploads nothing.
            if (const auto session = weak.lock())
                session->deliverTranscription(recording, uploadTask);
        },
        Qt::QueuedConnection);
}

void OpenAIAudioTranscriptionSession::cancel()
{
    CancelTokenPtr uploadTask;
    {
        std::lock_guard lock(m_stateMutex);
        m_isCancelled = true;
        m_bufferedPCM16AudioData.clear();
        uploadTask = m_transcriptionUploadTask;
    }
    // Done outside the lock, because code resumed by the cancellation may call isCancelled(),
    // which takes it again.
    if (uploadTask)
        uploadTask->cancel();
    // Makes transcribe() end as cancelled when it is entered after this.
    m_isUrlSessionInvalidated = true;
}

bool OpenAIAudioTranscriptionSession::isCancelled()
{
    std::lock_guard lock(m_stateMutex);
    return m_isCancelled;
}

void OpenAIAudioTranscriptionSession::deliverFinal(const QString& text)
{
    if (m_hasDeliveredFinalTranscript)
        return;
    // Set before the callback, so a nested call can't deliver twice.
    m_hasDeliveredFinalTranscript = true;
    m_onFinalTranscriptReady(text);
}

// The parameters are taken by value because the coroutine can outlive the posted lambda that
// passes them.
QCoro::Task<> OpenAIAudioTranscriptionSession::deliverTranscription(QByteArray audioData, CancelTokenPtr uploadTask)
{
    const auto keepAlive = shared_from_this();
    if (uploadTask->isCancelled())
        co_return;
    // A recording without audio is not sent; the request still ends in a final callback, with
    // empty text.
    if (isCancelled() || audioData.isEmpty()) {
        deliverFinal(QString());
        co_return;
    }
    // These numbers only label the bytes as 16 kHz mono 16-bit and convert nothing, so they must
    // agree with what m_audioPCM16Converter produces.
    const QByteArray wavData = makeWAVData(audioData, 16000, 1, 16);
    const Result<QString> transcript = co_await transcribe(wavData, uploadTask);
    // Asked again because cancel() may have come during the upload; after it neither text nor
    // error is reported.
    if (isCancelled() || transcript.isCancelled())
        co_return;
    if (transcript.isFailure()) {
        Console::print(QStringLiteral("[OpenAI Transcription] ❌ Upload failed (audio size: %1 bytes): %2")
                           .arg(wavData.size())
                           .arg(transcript.error().description));
        m_onError(transcript.error());
        co_return;
    }
    if (!transcript.value().isEmpty())
        m_onTranscriptUpdate(transcript.value());
    deliverFinal(transcript.value());
}

QCoro::Task<Result<QString>> OpenAIAudioTranscriptionSession::transcribe(QByteArray wavData, CancelTokenPtr uploadTask)
{
    using Outcome = Result<QString>;
    if (m_isUrlSessionInvalidated)
        co_return Outcome::cancelled();
    // The key travels only where it can't be read on the way.
    if (!UrlPolicy::mayCarrySecrets(m_settings.endpoint))
        co_return Outcome::failure(providerError(QStringLiteral("OpenAI transcription needs an https address.")));

    // A random boundary is in practice sure not to occur in the audio, where it would end the file
    // part early.
    const QString boundary = QStringLiteral("Boundary-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    HttpRequest request("POST", m_settings.endpoint);
    request.setCredential("Authorization", "Bearer " + m_settings.apiKey.toUtf8());
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
    request.body = multipartTranscriptionBody(boundary, wavData);
    request.deadline = resourceTimeout;
    request.bodyLimit = replyLimit;
    request.errorBodyLimit = qsizetype(16) * 1024;

    const Result<HttpResponse> reply = co_await m_urlSession->send(std::move(request), uploadTask);
    // Passes a failure or a cancellation on as what it was, so deliverTranscription() can tell the
    // two apart.
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    co_return transcriptOf(reply.value());
}

// Each part opens with "--" and the boundary, and a blank line ends its headers. The closing line
// has "--" on both sides of the boundary; without it the body is incomplete.
QByteArray OpenAIAudioTranscriptionSession::multipartTranscriptionBody(const QString& boundary,
                                                                       const QByteArray& wavData) const
{
    QByteArray body;
    appendFormField(QStringLiteral("model"), m_settings.modelName, boundary, body);
    appendFormField(QStringLiteral("language"), QStringLiteral("en"), boundary, body);
    appendFormField(QStringLiteral("response_format"), QStringLiteral("json"), boundary, body);
    if (const auto prompt = keytermsPrompt())
        appendFormField(QStringLiteral("prompt"), *prompt, boundary, body);
    body += "--" + boundary.toUtf8() + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"voice-input.wav\"\r\n";
    body += "Content-Type: audio/wav\r\n\r\n";
    body += wavData;
    // This line break belongs to the delimiter that follows, not to the audio.
    body += "\r\n";
    body += "--" + boundary.toUtf8() + "--\r\n";
    return body;
}

void OpenAIAudioTranscriptionSession::appendFormField(const QString& name, const QString& value,
                                                      const QString& boundary, QByteArray& body)
{
    // Name and value are written unescaped, so the name must hold no quote or line break and the
    // value no boundary line.
    body += "--" + boundary.toUtf8() + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
    body += value.toUtf8() + "\r\n";
}

// Blank terms are dropped, and with none left no prompt field is sent. The terms " Qt ", "" and
// "QCoro" end the prompt as "Qt, QCoro."
std::optional<QString> OpenAIAudioTranscriptionSession::keytermsPrompt() const
{
    QStringList terms;
    for (const QString& term : m_keyterms) {
        const QString trimmed = term.trimmed();
        if (!trimmed.isEmpty())
            terms.append(trimmed);
    }
    if (terms.isEmpty())
        return std::nullopt;
    return QStringLiteral("This is a short push-to-talk transcript for a coding and product app. Expect product names, "
                          "technical terms, and app-specific vocabulary such as: ")
        + terms.join(QStringLiteral(", ")) + QStringLiteral(".");
}

} // namespace kolvi
