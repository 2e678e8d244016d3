#pragma once

#include "core/YorbDebugLog.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Result.h"
#include "speech/output/ElevenLabsTTSError.h"
#include "speech/output/SpeechAudioPlayer.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

// Speaks the companion's replies: cleans the text of markdown and emoji, posts it to the proxy's
// speech route and plays the MP3 that comes back. The route is called without the account's
// bearer token; the user's own speech-service key, when one is stored, travels in a header of its
// own. Main thread only. The owner silences a reply with stop() and waits for its end through
// the published playing state.
class ElevenLabsTTSClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
public:
    // Gives the user's own key for the speech service, or none.
    using UserKeySource = std::function<QCoro::Task<std::optional<QString>>()>;

    static constexpr std::chrono::seconds requestTimeout{60};
    // The longest the fetched audio may take to load before playing.
    static constexpr std::chrono::seconds loadTimeout{10};
    // The largest reply read: far more than minutes of speech at the requested bit rate.
    static constexpr qsizetype audioLimit = qsizetype(16) * 1024 * 1024;
    static inline const QByteArray userKeyHeader = QByteArrayLiteral("X-User-ElevenLabs-Key");

    // proxyURL: the full address of the speech route (the proxy's base address + "/tts").
    ElevenLabsTTSClient(const QString& proxyURL, UserKeySource keySource, YorbDebugLog& log, Clock& clock,
                        MediaLibrary& library, QObject* parent = nullptr);
    ~ElevenLabsTTSClient() override;

    // The key stored in the keychain under the account "elevenlabs".
    static UserKeySource keychainKeySource();

    QUrl proxyURL() const { return m_proxyURL; }

    // Fetches the speech for text and starts playing it; succeeds once playback has started. The
    // reply of a later call replaces a reply still playing.
    QCoro::Task<Result<>> speak(QString text, CancelTokenPtr cancel = {});

    static QString cleanTextForSpeech(const QString& text);
    // The request for the speech route. The key goes only to https or loopback addresses.
    HttpRequest makeRequest(const std::optional<QString>& userKey) const;
    static QByteArray makeBody(const QString& cleanedText);

    bool hasAudioPlayer() const { return m_audioPlayer != nullptr; }
    bool isPlaying() const;
    // Seconds of the current reply; 0 without one.
    double duration() const;
    // Stops the current reply, if any, and drops its player.
    void stop();
    // Returns when nothing is playing any more.
    QCoro::Task<void> waitForPlaybackEnd();

signals:
    void playingChanged();
    void durationChanged();

private:
    QCoro::Task<Result<QByteArray>> fetch(HttpRequest request, CancelTokenPtr cancel);
    // Waits, within loadTimeout, for player to load its audio.
    QCoro::Task<Result<>> awaitLoad(SpeechAudioPlayer& player, CancelTokenPtr cancel);
    void install(std::unique_ptr<SpeechAudioPlayer> player);

    QUrl m_proxyURL;
    UserKeySource m_keySource;
    YorbDebugLog& m_log;
    Clock& m_clock;
    MediaLibrary& m_library;
    HttpClient m_http;
    std::unique_ptr<SpeechAudioPlayer> m_audioPlayer;
};

} // namespace kolvi
