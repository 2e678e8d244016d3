/*
 * Talks to the online skill library over HTTP and copies chosen skills into the local store. The
 * public request methods read what they need from the object, copy m_link and hand over to static
 * coroutines, which own their arguments and never touch the client again. Signed requests await a
 * token, build the address, send, then sort the reply: transport errors pass through, an unwanted
 * status becomes an error of this domain, and list bodies go to decodeSkills. Installing runs
 * without suspending and starts its report to the library only after the store has taken the
 * skill.
 */
#include "knowledge/YorbSkillCatalog.h"

#include "core/AuthManager.h"
#include "core/ProxyEndpoint.h"
#include "knowledge/YorbSkillStore.h"
#include "platform/HttpClient.h"
#include "platform/RecordCodec.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

namespace kolvi {

namespace {

// Used for listing (GET) and publishing (POST), and as the prefix of the routes of a single skill.
const QString skillsRoute = QStringLiteral("/skills");
const QString pendingRoute = QStringLiteral("/skills/pending");
// A library of a few thousand skills with their instructions.
constexpr qsizetype listBodyLimit = qsizetype(8) * 1024 * 1024;

Error catalogError(YorbSkillCatalog::Code code, const QString& description)
{
    return Error::plain(YorbSkillCatalog::domain, code, description);
}

Error badURLError()
{
    return catalogError(YorbSkillCatalog::badURL, QStringLiteral("The skill library's address is not usable."));
}

Error authenticationRequired(const QString& why)
{
    return catalogError(YorbSkillCatalog::userAuthenticationRequired, why);
}

Error badServerResponseError(int status)
{
    return catalogError(YorbSkillCatalog::badServerResponse,
                        QStringLiteral("The skill library answered with status %1.").arg(status));
}

Error unusableSkillIDError()
{
    return Error::described(YorbSkillCatalog::domain, YorbSkillCatalog::unusableSkillID,
                            QStringLiteral("This skill's id can't be used in an address."));
}

Error notStoredError()
{
    return Error::described(YorbSkillCatalog::domain, YorbSkillCatalog::notStored, YorbSkillCatalog::notStoredText);
}

std::optional<QUrl> routeURL(const QString& workerBaseURL, const QString& route)
{
    return ProxyEndpoint(workerBaseURL).routeURL(route);
}

// Puts skillID into the path without encoding it, so callers must have passed it through
// isUsableSkillID first. Id "ab_1" with action "install" gives "/skills/ab_1/install".
std::optional<QUrl> skillRouteURL(const QString& workerBaseURL, const QString& skillID, const QString& action)
{
    return routeURL(workerBaseURL, skillsRoute + QLatin1Char('/') + skillID + QLatin1Char('/') + action);
}

// Spaces and tabs only; a line break is a search of its own.
bool isBlankSearch(const QString& search)
{
    // all_of is true for an empty range, so an empty search counts as blank too, while a lone "\n"
    // does not and is sent as "q=%0A".
    return std::all_of(search.begin(), search.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// Only the value is encoded; keys must be plain literals. Key "q" with "c++ & qt" gives
// "q=c%2B%2B%20%26%20qt".
QString queryItem(const QString& key, const QString& value)
{
    // Fully encoded, so "+", "&" and "#" in a search reach the library as typed.
    return key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Gives nullopt only when the base address yields no route. Category "Coding" with search "a b"
// ends in "?category=Coding&q=a%20b"; with neither filter the address has no query.
std::optional<QUrl> listURL(const QString& workerBaseURL, const std::optional<QString>& category,
                            const std::optional<QString>& search)
{
    std::optional<QUrl> url = routeURL(workerBaseURL, skillsRoute);
    if (!url)
        return std::nullopt;
    QStringList items;
    // The comparison is exact: "All" is dropped, but "all" or an empty category would be sent as a
    // filter.
    if (category && *category != YorbSkillCatalog::allCategories)
        items.append(queryItem(QStringLiteral("category"), *category));
    if (search && !isBlankSearch(*search))
        items.append(queryItem(QStringLiteral("q"), *search));
    // The items are percent-encoded already, so they go in as finished query text;
    // QUrl::DecodedMode would encode their percent signs a second time.
    if (!items.isEmpty())
        url->setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// Fails in two ways under decodingDomain: text that isn't JSON keeps the parser's code and
// message, and valid JSON of the wrong shape gets code 0. The parser uses 0 for "no error", so the
// two can't be confused.
Result<QList<CatalogSkill>> decodeSkills(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Result<QList<CatalogSkill>>::failure(
            Error::plain(YorbSkillCatalog::decodingDomain, parseError.error, parseError.errorString()));
    std::optional<QList<CatalogSkill>> skills = RecordCodec::decodeList<CatalogSkill>(document.array());
    // array() is empty for a document that holds an object, so without the isArray test such a
    // reply could pass for an empty library.
    if (!document.isArray() || !skills)
        return Result<QList<CatalogSkill>>::failure(Error::plain(
            YorbSkillCatalog::decodingDomain, 0, QStringLiteral("The skill library's reply is no list of skills.")));
    return Result<QList<CatalogSkill>>::success(std::move(*skills));
}

// For signed requests without a JSON body: the install report and the review queue. Requests that
// carry a body are built by ProxyEndpoint::post instead.
HttpRequest authorizedRequest(const QByteArray& method, const QUrl& url, const QString& token)
{
    HttpRequest request(method, url);
    request.setCredential("Authorization", "Bearer " + token.toUtf8());
    request.deadline = ProxyEndpoint::requestTimeout;
    return request;
}

} // namespace

// Copies of m_link share this one HttpClient, and a running request keeps it alive through the
// shared pointer. The QPointer turns null when the account object is destroyed. The store and
// clock are plain references and must outlive the catalog; only install uses them.
YorbSkillCatalog::YorbSkillCatalog(QString workerBaseURL, AuthManager& authManager, YorbSkillStore& store, Clock& clock)
    : m_link{std::move(workerBaseURL), std::make_shared<HttpClient>(clock), &authManager}
    , m_store(store)
    , m_clock(clock)
{
}

YorbSkillCatalog::~YorbSkillCatalog() = default;

bool YorbSkillCatalog::isUsableSkillID(const QString& id)
{
    // \A and \z bind the whole string, whereas "$" would also accept a trailing line break. Dots,
    // slashes and percent signs are outside the set, so ".." and "a/b" fail, as do an empty id and
    // one of 129 characters.
    static const QRegularExpression safe(QStringLiteral("\\A[A-Za-z0-9_-]{1,128}\\z"));
    return safe.match(id).hasMatch();
}

// Takes the link by reference across a suspension, so the caller must keep it alive until the task
// is done; the callers here await it with the link in their own coroutine frame. A destroyed
// account gives nullopt, which they treat like nobody being signed in.
QCoro::Task<std::optional<QString>> YorbSkillCatalog::accessToken(const Link& link)
{
    QPointer<AuthManager> authManager = link.authManager;
    if (!authManager)
        co_return std::nullopt;
    co_return co_await authManager->accessToken();
}

QCoro::Task<Result<QList<CatalogSkill>>> YorbSkillCatalog::fetchSkills(std::optional<QString> category,
                                                                       std::optional<QString> search) const
{
    // The address is built before the coroutine starts. An unusable one travels on as nullopt, so
    // the caller gets that failure through the task like the others. No token is needed for
    // listing.
    return fetchList(m_link, listURL(m_link.workerBaseURL, category, search));
}

QCoro::Task<Result<QList<CatalogSkill>>> YorbSkillCatalog::fetchList(Link link, std::optional<QUrl> url)
{
    if (!url)
        co_return Result<QList<CatalogSkill>>::failure(badURLError());
    HttpRequest request("GET", *url);
    // Raised for this request alone, to 8,388,608 bytes; the review queue keeps the request's
    // default limit.
    request.bodyLimit = listBodyLimit;
    const Result<HttpResponse> reply = co_await link.http->send(std::move(request));
    if (!reply.isSuccess())
        co_return Result<QList<CatalogSkill>>::unsuccessful(reply);
    // A list has to be decoded from the body, so other 2xx answers such as 204 fail here as well.
    if (reply.value().status != 200)
        co_return Result<QList<CatalogSkill>>::failure(badServerResponseError(reply.value().status));
    co_return decodeSkills(reply.value().body);
}

// The store doesn't look for duplicates, so the search by remoteID is what keeps a library skill
// from being stored twice. Nothing suspends between the search and the store, so no other main
// thread work can slip in between.
Result<YorbSkill> YorbSkillCatalog::install(const CatalogSkill& skill) const
{
    const QList<YorbSkill>& stored = m_store.skills();
    const auto existing = std::find_if(stored.begin(), stored.end(),
                                       [&skill](const YorbSkill& candidate) { return candidate.remoteID == skill.id; });
    // The stored copy is returned untouched: newer texts from the library aren't merged in, and a
    // skill that is switched off stays off.
    if (existing != stored.end())
        return Result<YorbSkill>::success(*existing);

    // Read once, so both time stamps of the new copy are equal.
    const QDateTime now = m_clock.now();
    // The values are matched by position, so their order must follow the fields of YorbSkill. The
    // fresh UUID identifies the local copy, while the library's id is kept beside it for the
    // duplicate search above.
    YorbSkill installed{QUuid::createUuid(),
                        skill.name,
                        skill.summary,
                        skill.whenToUse,
                        skill.instructions,
                        skill.category,
                        skill.icon,
                        true,
                        now,
                        now,
                        skill.authorName,
                        skill.id,
                        skill.usageCount};
    if (!m_store.install(installed))
        return Result<YorbSkill>::failure(notStoredError());
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    // install returns at the report's first suspension and never learns how it went.
    recordInstall(m_link, skill.id);
    return Result<YorbSkill>::success(std::move(installed));
}

QCoro::Task<> YorbSkillCatalog::recordInstall(Link link, QString skillID)
{
    // Counting an install is the library's business; a refused or unusable id simply isn't counted.
    if (!isUsableSkillID(skillID))
        co_return;
    // Comes after the id check, so an unusable id costs no token request.
    const std::optional<QString> token = co_await accessToken(link);
    const std::optional<QUrl> url = skillRouteURL(link.workerBaseURL, skillID, QStringLiteral("install"));
    if (!token || !url)
        co_return;
    HttpRequest report = authorizedRequest("POST", *url, *token);
    // The reply is ignored; a failed report is neither repeated nor does it undo the install.
    co_await link.http->send(std::move(report));
}

QCoro::Task<Result<QList<CatalogSkill>>> YorbSkillCatalog::fetchPending() const
{
    return fetchPendingWith(m_link);
}

QCoro::Task<Result<QList<CatalogSkill>>> YorbSkillCatalog::fetchPendingWith(Link link)
{
    const std::optional<QString> token = co_await accessToken(link);
    const std::optional<QUrl> url = routeURL(link.workerBaseURL, pendingRoute);
    // Both causes share one code and differ only in text. When token and address are both missing,
    // the text says that nobody is signed in.
    if (!token || !url)
        co_return Result<QList<CatalogSkill>>::failure(
            authenticationRequired(token ? QStringLiteral("The skill library's address is not usable.")
                                         : QStringLiteral("Nobody is signed in.")));
    HttpRequest request = authorizedRequest("GET", *url, *token);
    const Result<HttpResponse> reply = co_await link.http->send(std::move(request));
    if (!reply.isSuccess())
        co_return Result<QList<CatalogSkill>>::unsuccessful(reply);
    // The status survives only in the text: a 503 also ends as userAuthenticationRequired, with
    // "(status 503)" in the description.
    if (reply.value().status != 200)
        co_return Result<QList<CatalogSkill>>::failure(authenticationRequired(
            QStringLiteral("The skill library refused the review queue (status %1).").arg(reply.value().status)));
    co_return decodeSkills(reply.value().body);
}

QCoro::Task<Result<>> YorbSkillCatalog::moderate(QString skillID, bool approve) const
{
    return moderateWith(m_link, std::move(skillID), approve);
}

QCoro::Task<Result<>> YorbSkillCatalog::moderateWith(Link link, QString skillID, bool approve)
{
    // Must come before skillRouteURL, which inserts the id as it is. It also spares the token
    // request.
    if (!isUsableSkillID(skillID))
        co_return Result<>::failure(unusableSkillIDError());
    const std::optional<QString> token = co_await accessToken(link);
    const std::optional<QUrl> url = skillRouteURL(link.workerBaseURL, skillID, QStringLiteral("moderate"));
    if (!token || !url)
        co_return Result<>::failure(
            authenticationRequired(token ? QStringLiteral("The skill library's address is not usable.")
                                         : QStringLiteral("Nobody is signed in.")));
    const QJsonObject body{{QStringLiteral("action"), approve ? QStringLiteral("approve") : QStringLiteral("reject")}};
    HttpRequest request = ProxyEndpoint::post(*url, body, *token);
    const Result<HttpResponse> reply = co_await link.http->send(std::move(request));
    if (!reply.isSuccess())
        co_return Result<>::unsuccessful(reply);
    // Only the status matters here; the reply's body isn't read.
    if (!reply.value().isSuccess())
        co_return Result<>::failure(badServerResponseError(reply.value().status));
    co_return Result<>::success();
}

// Reads the author before the first suspension and passes it on by value, so publishWith needs the
// account only for its token.
QCoro::Task<Result<>> YorbSkillCatalog::publish(PublishDraft draft) const
{
    const AuthManager* authManager = m_link.authManager;
    const std::optional<AuthUser> user = authManager ? authManager->currentUser() : std::nullopt;
    std::optional<QString> author;
    // A user without an e-mail address counts as no author; the skill is still published.
    if (user && !user->email.isEmpty())
        author = user->email;
    return publishWith(m_link, std::move(draft), author);
}

QCoro::Task<Result<>> YorbSkillCatalog::publishWith(Link link, PublishDraft draft, std::optional<QString> author)
{
    const std::optional<QString> token = co_await accessToken(link);
    // Token and address are tested separately here, so an unusable address is reported as badURL,
    // unlike in fetchPendingWith and moderateWith.
    if (!token)
        co_return Result<>::failure(authenticationRequired(QStringLiteral("Nobody is signed in.")));
    const std::optional<QUrl> url = routeURL(link.workerBaseURL, skillsRoute);
    if (!url)
        co_return Result<>::failure(badURLError());
    // The keys are the library's field names. The texts go out without trimming or checks, and
    // empty ones are sent as empty strings.
    QJsonObject body{
        {QStringLiteral("name"), draft.name},
        {QStringLiteral("summary"), draft.summary},
        {QStringLiteral("when_to_use"), draft.whenToUse},
        {QStringLiteral("instructions"), draft.instructions},
        {QStringLiteral("category"), draft.category},
        {QStringLiteral("icon"), draft.icon},
    };
    // Without an author the key is left out altogether rather than sent empty.
    if (author)
        body.insert(QStringLiteral("author_name"), *author);
    HttpRequest request = ProxyEndpoint::post(*url, body, *token);
    const Result<HttpResponse> reply = co_await link.http->send(std::move(request));
    if (!reply.isSuccess())
        co_return Result<>::unsuccessful(reply);
    if (!reply.value().isSuccess())
        co_return Result<>::failure(badServerResponseError(reply.value().status));
    co_return Result<>::success();
}

} // namespace kolvi
