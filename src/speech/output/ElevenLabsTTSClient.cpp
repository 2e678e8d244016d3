/*
 * Turns a reply into speech: speak() gets the user's key, posts the cleaned text to the proxy,
 * loads the returned audio into a new player, then installs and starts it. After each of these
 * waits it checks that the client still exists and the call isn't cancelled. An earlier reply
 * keeps playing until install() replaces it, so a failed or cancelled call leaves it alone. stop()
 * and waitForPlaybackEnd() act on the installed player.
 */
#include "speech/output/ElevenLabsTTSClient.h"

#include "core/ProxyEndpoint.h"
#include "platform/Console.h"
#include "platform/NextSignal.h"
#include "platform/OwnerLives.h"
#include "platform/UrlPolicy.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

namespace kolvi {

namespace {

// Ends the wait for the audio to load: it loaded (or failed to), the call was cancelled or the
// time ran out. Queued, so the call never resumes inside the player's signal.
class LoadWait : public QObject {
    Q_OBJECT
public:
    // Three events can end the wait and over() doesn't say which, so the caller looks at the token
    // and the load state afterwards.
    LoadWait(SpeechAudioPlayer& player, const CancelTokenPtr& cancel, Clock& clock, std::chrono::milliseconds limit)
    {
        connect(&player, &SpeechAudioPlayer::loadFinished, this, &LoadWait::end);
        if (cancel)
            connect(cancel.get(), &CancelToken::cancelled, this, &LoadWait::end);
        m_deadline = clock.schedule(limit, this, [this] { end(); });
    }

signals:
    void over();

private:
    void end() { QMetaObject::invokeMethod(this, &LoadWait::over, Qt::QueuedConnection); }

    TimerHandle m_deadline;
};

} // namespace

// Strict parsing leaves a malformed address invalid instead of repairing it, and speak() reports
// that before anything is sent.
ElevenLabsTTSClient::ElevenLabsTTSClient(const QString& proxyURL, UserKeySource keySource, YorbDebugLog& log,
                                         Clock& clock, MediaLibrary& library, QObject* parent)
    : QObject(parent)
    , m_proxyURL(QUrl(proxyURL, QUrl::StrictMode))
    , m_keySource(std::move(keySource))
    , m_log(log)
    , m_clock(clock)
    , m_library(library)
    , m_http(clock)
{
}

ElevenLabsTTSClient::~ElevenLabsTTSClient() = default;

// Strips Markdown marks and emoji that would be read aloud. The steps run in order: "## **Hi**
// [docs](x)" loses its asterisks, then the link shrinks to its label, then the heading mark goes,
// leaving "Hi docs".
QString ElevenLabsTTSClient::cleanTextForSpeech(const QString& text)
{
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"));
    // The mark must be followed by a space or tab, so "#tag" and "-5" at the start of a line stay
    // whole.
    static const QRegularExpression lineMark(QStringLiteral("(?m)^[ \\t]*(?:#{1,6}|>|[-*\u2022])[ \\t]+"));
    // The joiner U+200D and the variation selector U+FE0F go too, or they would stay behind as
    // invisible characters.
    static const QRegularExpression emoji(QStringLiteral("[\\p{Emoji_Presentation}\\x{200D}\\x{FE0F}]"));
    static const QRegularExpression spaces(QStringLiteral("[ \\t]{2,}"));

    QString cleaned = text;
    cleaned.remove(QStringLiteral("**"));
    cleaned.remove(QStringLiteral("__"));
    cleaned.remove(QLatin1Char('`'));
    cleaned.replace(link, QStringLiteral("\\1"));
    cleaned.remove(lineMark);
    cleaned.remove(emoji);
    // Runs after the emoji are gone, since one removed between two words leaves two spaces. Line
    // breaks are kept.
    cleaned.replace(spaces, QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    // A text of nothing but "**" cleans to an empty string, so the trimmed original is spoken
    // instead.
    return cleaned.isEmpty() ? text.trimmed() : cleaned;
}

HttpRequest ElevenLabsTTSClient::makeRequest(const std::optional<QString>& userKey) const
{
    // The body (the cleaned text) is attached by the caller.
    HttpRequest request = ProxyEndpoint::post(m_proxyURL, std::nullopt, std::nullopt, requestTimeout);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "audio/mpeg");
    request.bodyLimit = audioLimit;
    if (userKey && !userKey->isEmpty()) {
        // When the address may not carry secrets, the request still goes out, only without the
        // user's key.
        if (UrlPolicy::mayCarrySecrets(m_proxyURL)) {
            request.setCredential(userKeyHeader, userKey->toUtf8());
        } else {
            Console::print(QStringLiteral("🔊 ElevenLabs TTS: not sending your key over an unencrypted connection"));
        }
    }
    return request;
}

// Building the body as a JSON object escapes quotes and line breaks in the text.
QByteArray ElevenLabsTTSClient::makeBody(const QString& cleanedText)
{
    const QJsonObject body{
        {QStringLiteral("text"), cleanedText},
        {QStringLiteral("model_id"), QStringLiteral("eleven_v3_conversational")},
        {QStringLiteral("output_format"), QStringLiteral("mp3_22050_32")},
        {QStringLiteral("voice_settings"),
         QJsonObject{{QStringLiteral("stability"), 0.5}, {QStringLiteral("speed"), 0.95}}},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The text and the token are taken by value because the coroutine needs them after its first wait,
// when the caller's own may be gone.
QCoro::Task<Result<>> ElevenLabsTTSClient::speak(QString text, CancelTokenPtr cancel)
{
    using Outcome = Result<>;
    const auto cancelled = [&cancel] { return cancel && cancel->isCancelled(); };
    if (!m_proxyURL.isValid() || m_proxyURL.host().isEmpty())
        co_return Outcome::failure(ElevenLabsTTSError::invalidAddress(m_proxyURL.toString()));
    // Becomes null if the client is destroyed during a wait, so it is tested after each co_await
    // before a member is touched.
    QPointer<ElevenLabsTTSClient> self(this);

    const std::optional<QString> userKey = co_await m_keySource();
    if (!self || cancelled())
        co_return Outcome::cancelled();

    HttpRequest request = makeRequest(userKey);
    request.body = makeBody(cleanTextForSpeech(text));
    const Result<QByteArray> fetched = co_await fetch(std::move(request), cancel);
    if (!self || cancelled())
        co_return Outcome::cancelled();
    if (!fetched.isSuccess())
        co_return Outcome::unsuccessful(fetched);
    const QByteArray& audio = fetched.value();

    auto player = std::make_unique<SpeechAudioPlayer>(audio, m_library);
    const Result<> loaded = co_await awaitLoad(*player, cancel);
    if (!self || cancelled())
        co_return Outcome::cancelled();
    if (!loaded.isSuccess())
        co_return loaded;

    // Installed before play(), so the client's signals are already connected when playback starts.
    install(std::move(player));
    m_audioPlayer->play();
    const qsizetype kilobytes = audio.size() / 1024;
    Console::print(QStringLiteral("🔊 ElevenLabs TTS: playing %1KB audio").arg(kilobytes));
    m_log.log(
        YorbDebugLog::Category::speak,
        QStringLiteral("TTS playback started: %1s (%2KB)").arg(QString::number(duration(), 'f', 1)).arg(kilobytes));
    co_return Outcome::success();
}

QCoro::Task<Result<QByteArray>> ElevenLabsTTSClient::fetch(HttpRequest request, CancelTokenPtr cancel)
{
    using Outcome = Result<QByteArray>;
    const Result<HttpResponse> reply = co_await m_http.send(std::move(request), std::move(cancel));
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    const HttpResponse& response = reply.value();
    // A reply with an error status arrived all right but holds no audio; its status and body go
    // into the error.
    if (!response.isSuccess())
        co_return Outcome::failure(ElevenLabsTTSError::httpStatus(response.status, response.body));
    co_return Outcome::success(response.body);
}

// Uses the client's members only before its wait, so it can still finish once the client has gone.
// The player belongs to speak(), whose frame outlives this call.
QCoro::Task<Result<>> ElevenLabsTTSClient::awaitLoad(SpeechAudioPlayer& player, CancelTokenPtr cancel)
{
    using Outcome = Result<>;
    // A player that has already finished loading would send no further signal, and the wait would
    // last until the deadline.
    if (player.loadState() == SpeechAudioPlayer::LoadState::loading) {
        LoadWait wait(player, cancel, m_clock, loadTimeout);
        co_await qCoro(&wait, &LoadWait::over);
    }
    // Cancellation is looked at first, so it wins even over audio that has loaded meanwhile.
    if (cancel && cancel->isCancelled())
        co_return Outcome::cancelled();
    switch (player.loadState()) {
    case SpeechAudioPlayer::LoadState::loaded:
        co_return Outcome::success();
    case SpeechAudioPlayer::LoadState::failed:
        co_return Outcome::failure(ElevenLabsTTSError::playback(player.loadError()));
    // With cancellation ruled out, still loading means that the time limit ended the wait.
    case SpeechAudioPlayer::LoadState::loading:
        break;
    }
    co_return Outcome::failure(ElevenLabsTTSError::playback(QStringLiteral("The speech audio didn't load in time.")));
}

void ElevenLabsTTSClient::install(std::unique_ptr<SpeechAudioPlayer> player)
{
    stop(); // the earlier reply stops with its player
    m_audioPlayer = std::move(player);
    connect(m_audioPlayer.get(), &SpeechAudioPlayer::playingChanged, this, &ElevenLabsTTSClient::playingChanged);
    connect(m_audioPlayer.get(), &SpeechAudioPlayer::durationChanged, this, &ElevenLabsTTSClient::durationChanged);
    // The player loaded before it was connected, so listeners learn its duration here.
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
    // Disconnected first, so that stopping the player sends nothing through the client; the
    // changes are announced once below.
    m_audioPlayer->disconnect(this);
    m_audioPlayer->stop();
    // Taking a player down costs the sound system some 5 ms, which a new turn stopping the last
    // reply shouldn't wait for: it goes once the turn is under way.
    SpeechAudioPlayer* stopped = m_audioPlayer.release();
    // With a parent, the player is still deleted if the client goes before the deferred deletion
    // runs.
    stopped->setParent(this);
    stopped->deleteLater();
    // Emitted after the player was released, so a listener that asks finds isPlaying() false and
    // duration() 0.
    if (wasPlaying)
        emit playingChanged();
    emit durationChanged();
}

// Returns at once when nothing plays. The state is checked again after each change, so a reply
// that replaces the current one extends the wait.
QCoro::Task<void> ElevenLabsTTSClient::waitForPlaybackEnd()
{
    // A reply that replaces another stops the earlier one and starts playing in one go: two changes
    // that one wait hears once, after both, still playing.
    while (isPlaying()) {
        // Built before the await: GCC 12 destroys temporaries of an awaited expression twice.
        auto changed = ifOwnerLives(this, NextSignal(this, &ElevenLabsTTSClient::playingChanged));
        // A false answer leaves without going back to isPlaying(), which needs a living client.
        if (!co_await std::move(changed))
            co_return;
    }
}

} // namespace kolvi

#include "ElevenLabsTTSClient.moc"
