#pragma once

#include "core/ProxyEndpoint.h"
#include "platform/HttpClient.h"
#include "platform/dbus/MprisPlayer.h"
#include "tools/framework/WebMusicTools.h"

#include <QByteArray>

#include <memory>

namespace kolvi {

class YorbActionToastPresenter;

// web_search through the proxy's search route, and spotify_play: the proxy's music search finds the
// track and the music player plays it through its MPRIS interface. The address the search gives is
// played only when it has the music service's address form, and only ever as a D-Bus argument.
// A call in flight keeps the tools alive.
class ProxyWebMusicTools : public WebMusicTools, public std::enable_shared_from_this<ProxyWebMusicTools> {
public:
    static constexpr std::chrono::seconds searchTimeout{8};
    static inline const QString spotifyErrorDomain = QStringLiteral("Spotify");
    enum SpotifySearchCode {
        badWorkerURL = -1,
        noMatchingTrack = -2,
        unplayableAddress = -3,
    };

    struct TrackMatch {
        QString uri;
        QString name;
        QString artist;
        friend bool operator==(const TrackMatch&, const TrackMatch&) = default;
    };

    ProxyWebMusicTools(ProxyEndpoint endpoint, MprisPlayer player, YorbActionToastPresenter& toasts, Clock& clock);

    QCoro::Task<AgentToolExecutionResult> executeWebSearch(QString toolUseID, QJsonObject input,
                                                           std::shared_ptr<AgentToolSession> session) override;
    QCoro::Task<AgentToolExecutionResult> executeSpotifyPlay(QString toolUseID, QJsonObject input,
                                                             std::shared_ptr<AgentToolSession> session) override;

    // The model's digest of a search answer: the summary and the first results.
    static QString formatSearchResults(const QByteArray& body);
    // The music search's best track for query; its address has the playable form.
    QCoro::Task<Result<TrackMatch>> spotifySearch(QString query, std::optional<QString> token);

private:
    QCoro::Task<Result<void>> play(QString uri);

    ProxyEndpoint m_endpoint;
    MprisPlayer m_player;
    YorbActionToastPresenter& m_toasts;
    HttpClient m_http;
};

} // namespace kolvi
