#include "speech/dictation/OpenAIAudioTranscriptionSession.h"

#include "platform/GraphemeText.h"
#include "platform/UrlPolicy.h"
#include "speech/dictation/PoclaConsole.h"
#include "speech/dictation/WAVData.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUuid>

namespace kolvi {

namespace {

PoclaError providerError(const QString& message)
{
    return PoclaError::described(QStringLiteral("OpenAIAudioTranscriptionProviderError"), message);
}

// The body as UTF-8 text; absent when it is not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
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

OpenAIAudioTranscriptionSession::Outcome outcomeOf(int status, const QByteArray& body)
{
    if (status < 200 || status > 299) {
        // A server may answer with a whole error page; the message keeps only its beginning.
        const QString text = GraphemeText::truncated(utf8Text(body).value_or(QStringLiteral("Unknown error")),
                                                     OpenAIAudioTranscriptionSession::errorBodyLimit);
        return {{}, providerError(QStringLiteral("OpenAI transcription failed: ") + text)};
    }
    if (auto text = transcriptFromJson(body))
        return {*text, std::nullopt};
    const QString plain = utf8Text(body).value_or(QString()).trimmed();
    if (plain.isEmpty())
        return {{}, providerError(QStringLiteral("OpenAI transcription returned an empty transcript."))};
    return {plain, std::nullopt};
}

} // namespace

OpenAIAudioTranscriptionSession::OpenAIAudioTranscriptionSession(
    Settings settings, QStringList keyterms, PoclaTranscriptionProvider::TextCallback onTranscriptUpdate,
    PoclaTranscriptionProvider::TextCallback onFinalTranscriptReady, PoclaTranscriptionProvider::ErrorCallback onError)
    : m_settings(std::move(settings)), m_keyterms(std::move(keyterms)), m_onTranscriptUpdate(std::move(onTranscriptUpdate)),
      m_onFinalTranscriptReady(std::move(onFinalTranscriptReady)), m_onError(std::move(onError)),
      m_urlSession(std::make_unique<QNetworkAccessManager>())
{
    if (!m_settings.clock)
        m_settings.clock = &Clock::system();
    m_urlSession->setTransferTimeout(45'000);
}

OpenAIAudioTranscriptionSession::~OpenAIAudioTranscriptionSession()
{
    cancel();
}

void OpenAIAudioTranscriptionSession::appendAudioBuffer(const AudioBuffer& buffer)
{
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
        m_hasRequestedFinalTranscript = true;
        recording = m_bufferedPCM16AudioData;
        uploadTask = m_transcriptionUploadTask = CancelToken::create();
    }
    // The upload starts from the event loop, like a task of its own, and keeps the session
    // alive until it ends; cancel() ends it early.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this(), recording = std::move(recording), uploadTask] {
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
    if (uploadTask)
        uploadTask->cancel();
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
    m_hasDeliveredFinalTranscript = true;
    m_onFinalTranscriptReady(text);
}

QCoro::Task<> OpenAIAudioTranscriptionSession::deliverTranscription(QByteArray audioData, CancelTokenPtr uploadTask)
{
    const auto keepAlive = shared_from_this();
    if (uploadTask->isCancelled())
        co_return;
    if (isCancelled() || audioData.isEmpty()) {
        deliverFinal(QString());
        co_return;
    }
    const QByteArray wavData = makeWAVData(audioData, 16000, 1, 16);
    const Outcome outcome = co_await transcribe(wavData, uploadTask);
    if (isCancelled())
        co_return;
    if (outcome.error) {
        PoclaConsole::print(QStringLiteral("[OpenAI Transcription] ❌ Upload failed (audio size: %1 bytes): %2")
                                .arg(wavData.size())
                                .arg(outcome.error->localizedDescription));
        m_onError(*outcome.error);
        co_return;
    }
    if (!outcome.text.isEmpty())
        m_onTranscriptUpdate(outcome.text);
    deliverFinal(outcome.text);
}

QCoro::Task<OpenAIAudioTranscriptionSession::Outcome> OpenAIAudioTranscriptionSession::transcribe(QByteArray wavData,
                                                                                                   CancelTokenPtr uploadTask)
{
    if (m_isUrlSessionInvalidated)
        co_return Outcome{{}, PoclaError::platform(QStringLiteral("QNetworkReply"), QStringLiteral("cancelled"))};
    // The key travels only where it can't be read on the way.
    if (!UrlPolicy::mayCarrySecrets(m_settings.endpoint))
        co_return Outcome{{}, providerError(QStringLiteral("OpenAI transcription needs an https address."))};

    const QString boundary = QStringLiteral("Boundary-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QNetworkRequest request(m_settings.endpoint);
    request.setTransferTimeout(requestTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + m_settings.apiKey.toUtf8());
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());

    QNetworkReply* reply = m_urlSession->post(request, multipartTranscriptionBody(boundary, wavData));
    uploadTask->bind(reply);
    auto timedOut = std::make_shared<bool>(false);
    const ScheduledTaskPtr resourceTimeout =
        m_settings.clock->schedule(std::chrono::milliseconds(resourceTimeoutMs), reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
    co_await qCoro(reply).waitForFinished();
    resourceTimeout->cancel();
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut)
        co_return Outcome{{}, PoclaError::platform(QStringLiteral("QNetworkReply"), QStringLiteral("The request timed out."))};
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            co_return Outcome{{}, PoclaError::platform(QStringLiteral("QNetworkReply"), reply->errorString())};
        co_return Outcome{{}, providerError(QStringLiteral("OpenAI transcription returned an invalid response."))};
    }
    co_return outcomeOf(status.toInt(), reply->readAll());
}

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
    body += "\r\n";
    body += "--" + boundary.toUtf8() + "--\r\n";
    return body;
}

void OpenAIAudioTranscriptionSession::appendFormField(const QString& name, const QString& value, const QString& boundary,
                                                      QByteArray& body)
{
    body += "--" + boundary.toUtf8() + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
    body += value.toUtf8() + "\r\n";
}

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
