#include "speech/output/ElevenLabsTTSClient.h"

#include "platform/UrlPolicy.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

#include <cstdio>

namespace kolvi {

ElevenLabsTTSClient::ElevenLabsTTSClient(const QString& proxyURL, UserKeySource keySource, YorbDebugLog& log,
                                         Clock& clock, QObject* parent)
    : QObject(parent)
    , m_proxyURL(QUrl(proxyURL, QUrl::StrictMode))
    , m_keySource(std::move(keySource))
    , m_log(log)
    , m_clock(clock)
{
}

ElevenLabsTTSClient::~ElevenLabsTTSClient() = default;

QString ElevenLabsTTSClient::cleanTextForSpeech(const QString& text)
{
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"));
    static const QRegularExpression lineMark(QStringLiteral("(?m)^[ \\t]*(?:#{1,6}|>|[-*\u2022])[ \\t]+"));
    static const QRegularExpression emoji(QStringLiteral("[\\p{Emoji_Presentation}\\x{200D}\\x{FE0F}]"));
    static const QRegularExpression spaces(QStringLiteral("[ \\t]{2,}"));

    QString cleaned = text;
    cleaned.remove(QStringLiteral("**"));
    cleaned.remove(QStringLiteral("__"));
    cleaned.remove(QLatin1Char('`'));
    cleaned.replace(link, QStringLiteral("\\1"));
    cleaned.remove(lineMark);
    cleaned.remove(emoji);
    cleaned.replace(spaces, QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    return cleaned.isEmpty() ? text.trimmed() : cleaned;
}

QNetworkRequest ElevenLabsTTSClient::makeRequest(const std::optional<QString>& userKey) const
{
    QNetworkRequest request(m_proxyURL);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "audio/mpeg");
    if (userKey && !userKey->isEmpty()) {
        if (UrlPolicy::mayCarrySecrets(m_proxyURL)) {
            request.setRawHeader(userKeyHeader, userKey->toUtf8());
        } else {
            std::printf("🔊 ElevenLabs TTS: not sending your key over an unencrypted connection\n");
            std::fflush(stdout);
        }
    }
    return request;
}

QByteArray ElevenLabsTTSClient::makeBody(const QString& cleanedText)
{
    const QJsonObject body{
        {QStringLiteral("text"), cleanedText},
        {QStringLiteral("model_id"), QStringLiteral("eleven_v3_conversational")},
        {QStringLiteral("output_format"), QStringLiteral("mp3_22050_32")},
        {QStringLiteral("voice_settings"), QJsonObject{{QStringLiteral("stability"), 0.5}, {QStringLiteral("speed"), 0.95}}},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QCoro::Task<std::optional<ElevenLabsTTSError>> ElevenLabsTTSClient::speak(QString text, CancelTokenPtr cancel)
{
    const auto cancelled = [&cancel] { return cancel && cancel->isCancelled(); };
    if (!m_proxyURL.isValid() || m_proxyURL.host().isEmpty())
        co_return ElevenLabsTTSError::invalidAddress(m_proxyURL.toString());
    QPointer<ElevenLabsTTSClient> self(this);

    const std::optional<QString> userKey = co_await m_keySource();
    if (!self || cancelled())
        co_return ElevenLabsTTSError::cancelled();

    QByteArray audio;
    if (auto failure = co_await fetch(makeRequest(userKey), makeBody(cleanTextForSpeech(text)), cancel, audio))
        co_return failure;
    if (!self || cancelled())
        co_return ElevenLabsTTSError::cancelled();

    auto player = std::make_unique<SpeechAudioPlayer>(audio);
    if (player->loadState() == SpeechAudioPlayer::LoadState::loading)
        co_await qCoro(player.get(), &SpeechAudioPlayer::loadFinished);
    if (!self || cancelled())
        co_return ElevenLabsTTSError::cancelled();
    if (player->loadState() != SpeechAudioPlayer::LoadState::loaded)
        co_return ElevenLabsTTSError::playback(player->loadError());

    install(std::move(player));
    m_audioPlayer->play();
    const qsizetype kilobytes = audio.size() / 1024;
    std::printf("🔊 ElevenLabs TTS: playing %lldKB audio\n", static_cast<long long>(kilobytes));
    std::fflush(stdout);
    m_log.log(YorbDebugLog::Category::speak, QStringLiteral("TTS playback started: %1s (%2KB)")
                                                 .arg(QString::number(duration(), 'f', 1))
                                                 .arg(kilobytes));
    co_return std::nullopt;
}

QCoro::Task<std::optional<ElevenLabsTTSError>> ElevenLabsTTSClient::fetch(const QNetworkRequest& request,
                                                                          const QByteArray& body, CancelTokenPtr cancel,
                                                                          QByteArray& audio)
{
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(m_session.post(request, body),
                                                                  [](QNetworkReply* r) { r->deleteLater(); });
    if (cancel)
        cancel->bind(reply.get());
    bool timedOut = false;
    const ScheduledTaskPtr deadline = m_clock.schedule(requestTimeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    co_await qCoro(reply.get()).waitForFinished();
    deadline->cancel();

    if (cancel && cancel->isCancelled())
        co_return ElevenLabsTTSError::cancelled();
    if (timedOut)
        co_return ElevenLabsTTSError::timedOut();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            co_return ElevenLabsTTSError::network(reply->error(), reply->errorString());
        co_return ElevenLabsTTSError::invalidResponse();
    }
    audio = reply->readAll();
    if (status.toInt() < 200 || status.toInt() > 299)
        co_return ElevenLabsTTSError::httpStatus(status.toInt(), audio);
    // A transfer cut short after the status line is a failure of the transport.
    if (reply->error() != QNetworkReply::NoError)
        co_return ElevenLabsTTSError::network(reply->error(), reply->errorString());
    co_return std::nullopt;
}

void ElevenLabsTTSClient::install(std::unique_ptr<SpeechAudioPlayer> player)
{
    stop(); // the earlier reply stops with its player
    m_audioPlayer = std::move(player);
    connect(m_audioPlayer.get(), &SpeechAudioPlayer::playingChanged, this, &ElevenLabsTTSClient::playingChanged);
    connect(m_audioPlayer.get(), &SpeechAudioPlayer::durationChanged, this, &ElevenLabsTTSClient::durationChanged);
    emit durationChanged();
}

bool ElevenLabsTTSClient::isPlaying() const
{
    return m_audioPlayer && m_audioPlayer->isPlaying();
}

double ElevenLabsTTSClient::duration() const
{
    return m_audioPlayer ? m_audioPlayer->duration() : 0.0;
}

void ElevenLabsTTSClient::stop()
{
    if (!m_audioPlayer)
        return;
    const bool wasPlaying = isPlaying();
    m_audioPlayer->disconnect(this);
    m_audioPlayer.reset();
    if (wasPlaying)
        emit playingChanged();
    emit durationChanged();
}

QCoro::Task<void> ElevenLabsTTSClient::waitForPlaybackEnd()
{
    QPointer<ElevenLabsTTSClient> self(this);
    while (self && isPlaying())
        co_await qCoro(this, &ElevenLabsTTSClient::playingChanged);
}

} // namespace kolvi
