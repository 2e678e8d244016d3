/*
 * Answers web searches and starts Spotify playback for the agent. A web search is one post to the
 * proxy, whose JSON answer formatSearchResults shortens to plain text. Playing takes two stages:
 * spotifySearch asks the proxy for a track and checks its address, then play drives the music
 * player through start, raise and open, in that order. A toast appears once playback has been
 * accepted, and failures at either stage become error text for the model.
 */
#include "tools/services/ProxyWebMusicTools.h"

#include "platform/GraphemeText.h"
#include "platform/LogText.h"
#include "tools/framework/ToolInput.h"
#include "tools/framework/Utf8Text.h"
#include "tools/services/SpotifyPlayer.h"
#include "ui/YorbActionToastPresenter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kolvi {

namespace {

// These two bound the text a search can add to the conversation: at most four results, each with
// its content cut at 300.
constexpr int searchResultLimit = 4;
constexpr int searchContentLimit = 300;

// Starts with a full stop because it is appended to an error description, which is why
// withoutFullStop runs on that description first.
const QString keyboardFallback = QStringLiteral(
    ". As a fallback you can drive the Spotify app via keyboard — focus its search, type the query, and press Return.");

// A description that ends a sentence of its own loses its full stop before the text goes on.
QString withoutFullStop(QString text)
{
    // "Timed out." becomes "Timed out", so the joined text doesn't read "Timed out..". Just one
    // stop is removed.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Codes under this domain come from three sources: the negative SpotifySearchCode values, HTTP
// statuses and QJsonParseError values, which are small and not negative. The negative numbers keep
// the class's own cases apart from the other two.
Error spotifyError(int code, const QString& description)
{
    return Error::plain(ProxyWebMusicTools::spotifyErrorDomain, code, description);
}

// The whole array when every element is an object, else nothing.
std::optional<QList<QJsonObject>> objects(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> list;
    for (const QJsonValue element : value.toArray()) {
        // A single element of another type discards the whole list, including the objects already
        // gathered.
        if (!element.isObject())
            return std::nullopt;
        list << element.toObject();
    }
    return list;
}

QString searchEntry(const QJsonObject& result)
{
    // Missing members turn into empty strings, so a result without a title still gets its line,
    // with the address in brackets and the content indented below.
    const QString title = ToolInput::text(result, QStringLiteral("title")).value_or(QString());
    const QString content = ToolInput::text(result, QStringLiteral("content")).value_or(QString());
    const QString url = ToolInput::text(result, QStringLiteral("url")).value_or(QString());
    return QStringLiteral("• ") + title + QStringLiteral(" (") + url + QStringLiteral(")\n  ")
        + GraphemeText::left(content, searchContentLimit);
}

} // namespace

ProxyWebMusicTools::ProxyWebMusicTools(ProxyEndpoint endpoint, MprisPlayer player, YorbActionToastPresenter& toasts,
                                       Clock& clock)
    : m_endpoint(std::move(endpoint))
    , m_player(std::move(player))
    , m_toasts(toasts)
    , m_http(clock)
{
}

QCoro::Task<AgentToolExecutionResult> ProxyWebMusicTools::executeWebSearch(QString toolUseID, QJsonObject input,
                                                                           std::shared_ptr<AgentToolSession> session)
{
    // Keeps the object, and with it m_http, alive while the request is suspended.
    const std::shared_ptr<ProxyWebMusicTools> self = shared_from_this();
    const std::optional<QString> query = ToolInput::trimmedText(input, QStringLiteral("query"));
    if (!query)
        co_return AgentToolExecutionResult::text(toolUseID, QStringLiteral("No search query provided."), true);
    const std::optional<QUrl> url = m_endpoint.routeURL(ProxyEndpoint::searchRoute);
    if (!url)
        co_return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Search endpoint unavailable."), true);

    // The search has its own limit of eight seconds; the Spotify search passes none and takes the
    // default of ProxyEndpoint::post.
    const HttpRequest request = ProxyEndpoint::post(*url, QJsonObject{{QStringLiteral("query"), *query}},
                                                    session->authorizationToken, searchTimeout);
    QCoro::Task<Result<HttpResponse>> sending = m_http.send(request);
    const Result<HttpResponse> reply = co_await sending;
    if (!reply.isSuccess()) {
        const QString why = reply.isFailure() ? reply.error().description : QStringLiteral("The search was stopped.");
        co_return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Web search error: ") + why, true);
    }
    // Only the status is reported here and the body is dropped, whereas spotifySearch uses the
    // body as its error description.
    if (!reply.value().isSuccess()) {
        co_return AgentToolExecutionResult::text(
            toolUseID, QStringLiteral("Web search failed (HTTP %1).").arg(reply.value().status), true);
    }
    // An answer without usable results is still a success: the model gets a sentence saying so and
    // not an error.
    co_return AgentToolExecutionResult::text(toolUseID, formatSearchResults(reply.value().body), false);
}

QString ProxyWebMusicTools::formatSearchResults(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // A body that isn't a JSON object ends here with "No results."; an object with neither an
    // answer nor results gets "No results found." at the end.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("No results.");
    const QJsonObject reply = document.object();

    QStringList entries;
    if (const std::optional<QString> answer = ToolInput::trimmedText(reply, QStringLiteral("answer")))
        entries << QStringLiteral("Summary: ") + *answer;
    // The type check covers the full array before it is cut: with six results and a bad sixth,
    // none are listed, though the summary stays.
    if (const std::optional<QList<QJsonObject>> results = objects(reply.value(QStringLiteral("results")))) {
        // mid copes with short lists: seven results give the first four, two give both.
        for (const QJsonObject& result : results->mid(0, searchResultLimit))
            entries << searchEntry(result);
    }
    return entries.isEmpty() ? QStringLiteral("No results found.") : entries.join(QLatin1Char('\n'));
}

QCoro::Task<AgentToolExecutionResult> ProxyWebMusicTools::executeSpotifyPlay(QString toolUseID, QJsonObject input,
                                                                             std::shared_ptr<AgentToolSession> session)
{
    const std::shared_ptr<ProxyWebMusicTools> self = shared_from_this();
    const std::optional<QString> query = ToolInput::trimmedText(input, QStringLiteral("query"));
    if (!query)
        co_return AgentToolExecutionResult::text(toolUseID, QStringLiteral("Missing 'query' parameter."), true);

    // Search comes first because the player needs an address. Nothing is sent to the player when
    // no playable track is found.
    QCoro::Task<Result<TrackMatch>> searching = spotifySearch(*query, session->authorizationToken);
    const Result<TrackMatch> found = co_await searching;
    if (!found.isSuccess()) {
        // A stopped search carries no error to read, so it gets a phrase of its own.
        const QString why = found.isFailure() ? found.error().description : QStringLiteral("the search was stopped");
        co_return AgentToolExecutionResult::text(
            toolUseID, QStringLiteral("Spotify search failed: ") + withoutFullStop(why) + keyboardFallback, true);
    }
    // Refers into found, which lives as long as this coroutine, so match can still be read after
    // the player has been awaited.
    const TrackMatch& match = found.value();

    QCoro::Task<Result<void>> playing = play(match.uri);
    const Result<void> played = co_await playing;
    if (!played.isSuccess()) {
        const QString why = played.isFailure() ? played.error().description : QString();
        // The track was found by now, so the message names it and leaves out the keyboard advice
        // given when the search fails.
        co_return AgentToolExecutionResult::text(toolUseID,
                                                 QStringLiteral("Found ") + LogText::quoted(match.name)
                                                     + QStringLiteral(" but couldn't start playback in Spotify: ")
                                                     + why,
                                                 true);
    }

    // The artist is empty when the search gave none. Name "Song" with artist "Band" shows "Song ·
    // Band"; without an artist the toast is just "Song", and the text below drops its " by " part.
    const bool hasArtist = !match.artist.isEmpty();
    m_toasts.show(QStringLiteral("music.note"), QStringLiteral("Now playing"),
                  hasArtist ? match.name + QStringLiteral(" · ") + match.artist : match.name);
    co_return AgentToolExecutionResult::text(toolUseID,
                                             QStringLiteral("Now playing ") + LogText::quoted(match.name)
                                                 + (hasArtist ? QStringLiteral(" by ") + match.artist : QString())
                                                 + QStringLiteral(" on Spotify."),
                                             false);
}

QCoro::Task<Result<ProxyWebMusicTools::TrackMatch>> ProxyWebMusicTools::spotifySearch(QString query,
                                                                                      std::optional<QString> token)
{
    using Outcome = Result<TrackMatch>;
    const std::shared_ptr<ProxyWebMusicTools> self = shared_from_this();
    const std::optional<QUrl> url = m_endpoint.routeURL(ProxyEndpoint::spotifySearchRoute);
    if (!url)
        co_return Outcome::failure(spotifyError(badWorkerURL, QStringLiteral("bad worker URL")));

    const HttpRequest request = ProxyEndpoint::post(*url, QJsonObject{{QStringLiteral("query"), query}}, token);
    QCoro::Task<Result<HttpResponse>> sending = m_http.send(request);
    const Result<HttpResponse> reply = co_await sending;
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    const HttpResponse& response = reply.value();
    if (!response.isSuccess()) {
        // The proxy's own text is the better explanation when there is one; an empty or
        // undecodable body with status 502 gives "HTTP 502".
        const QString text = Utf8Text::decode(response.body).value_or(QString());
        co_return Outcome::failure(
            spotifyError(response.status, text.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : text));
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    // Qt reports an error for empty input too, so an empty body is let through. It yields an empty
    // object, hence no uri, and ends as noMatchingTrack and not as a parse error.
    if (!response.body.isEmpty() && parseError.error != QJsonParseError::NoError)
        co_return Outcome::failure(spotifyError(parseError.error, parseError.errorString()));
    // object() is empty when the JSON is something else, such as an array, so that case also ends
    // as noMatchingTrack.
    const QJsonObject track = document.object();
    const QString uri = ToolInput::text(track, QStringLiteral("uri")).value_or(QString());
    if (uri.isEmpty())
        co_return Outcome::failure(spotifyError(noMatchingTrack, QStringLiteral("no matching track found")));
    // The address comes from a server: only the service's own address form is ever played.
    if (!SpotifyPlayer::isPlayableAddress(uri)) {
        co_return Outcome::failure(
            spotifyError(unplayableAddress,
                         QStringLiteral("the music search answered with an address that isn't a Spotify track, "
                                        "album, artist, playlist or episode")));
    }
    // Only the address is required. A missing name becomes "track", so messages still read well,
    // and a missing artist stays empty, which executeSpotifyPlay tests for.
    co_return Outcome::success(
        TrackMatch{uri, ToolInput::text(track, QStringLiteral("name")).value_or(QStringLiteral("track")),
                   ToolInput::text(track, QStringLiteral("artist")).value_or(QString())});
}

QCoro::Task<Result<void>> ProxyWebMusicTools::play(QString uri)
{
    // The player objects' calls carry their own copies; nothing here is touched after a suspension.
    const MprisPlayer player = m_player;
    // The player has to be running before it can be raised or given an address, so a start that
    // fails or is stopped ends the sequence with that same result.
    QCoro::Task<Result<void>> starting = player.start();
    const Result<void> started = co_await starting;
    if (!started.isSuccess())
        co_return started;
    // Bringing the window forward is a courtesy: a player that can't raise still plays. One that
    // doesn't answer at all won't play either, so the turn doesn't wait for it twice.
    QCoro::Task<Result<void>> raising = player.raise();
    const Result<void> raised = co_await raising;
    // Just a timeout ends things here. Any other failure, or a stopped raise, falls through to
    // openUri.
    if (raised.isFailure() && raised.error().code == MprisPlayer::timedOut)
        co_return raised;
    QCoro::Task<Result<void>> opening = player.openUri(uri);
    // What openUri reports decides whether playback counts as started; a failed raise before it
    // leaves no trace in the result.
    co_return co_await opening;
}

} // namespace kolvi
