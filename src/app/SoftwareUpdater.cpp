/*
 * Polls a JSON feed and signals when it lists a version newer than the running one. start()
 * validates the address and sets off the checks; each check fetches the feed and hands a
 * successful body to handleFeed(), which decides whether to announce it. Failed requests are
 * dropped silently until the next check.
 */
#include "app/SoftwareUpdater.h"

#include "platform/UrlPolicy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace kolvi {

SoftwareUpdater::SoftwareUpdater(std::optional<QString> feedURL, QVersionNumber currentVersion, Clock& clock,
                                 QObject* parent)
    : QObject(parent)
    , m_feedURL(std::move(feedURL))
    , m_currentVersion(std::move(currentVersion))
    , m_clock(clock)
    , m_http(clock)
{
}

// With no feed it succeeds but leaves the timer unset, so isRunning() stays false. error is
// written only on failure and must not be null then.
bool SoftwareUpdater::start(QString* error)
{
    if (!m_feedURL)
        return true; // no feed configured: updates are off
    const QUrl feed(*m_feedURL, QUrl::StrictMode);
    // The feed decides what the user is told to install: only a server proven by TLS may say so.
    if (!feed.isValid() || feed.host().isEmpty() || !UrlPolicy::mayCarrySecrets(feed)) {
        *error = QStringLiteral("the update feed address must be an https address: %1").arg(*m_feedURL);
        return false;
    }
    m_feed = feed;
    check();
    m_task = m_clock.repeat(checkInterval, this, [this] { check(); });
    return true;
}

QCoro::Task<void> SoftwareUpdater::check()
{
    // The updater may be destroyed while the request is pending: after the co_await no member may
    // be touched before this pointer is checked.
    QPointer<SoftwareUpdater> self(this);
    HttpRequest request("GET", m_feed);
    request.deadline = checkTimeout;
    request.bodyLimit = 64 * 1024;
    // The feed carries no credential and may move to a download host.
    request.redirects = HttpRequest::Redirects::anywhereWithoutCredentials;
    const Result<HttpResponse> reply = co_await m_http.send(request);
    if (!self)
        co_return;
    if (reply.isSuccess() && reply.value().isSuccess())
        handleFeed(reply.value().body);
    emit checkFinished();
}

void SoftwareUpdater::handleFeed(const QByteArray& body)
{
    // Malformed JSON yields an empty object, hence a null version, and is ignored like an old one.
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    const QString version = feed.value(QStringLiteral("version")).toString().trimmed();
    const QVersionNumber offered = QVersionNumber::fromString(version);
    // Normalizing drops trailing zeros, so 1.2.0 doesn't count as newer than 1.2. A version
    // already announced isn't repeated during this run.
    if (offered.isNull() || QVersionNumber::compare(offered.normalized(), m_currentVersion.normalized()) <= 0
        || version == m_announcedVersion)
        return;
    // An unusable page address doesn't stop the announcement: the page is just left empty.
    QUrl page(feed.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!page.isValid() || page.scheme() != QLatin1String("https"))
        page = QUrl();
    m_announcedVersion = version;
    emit updateAvailable(version, page);
}

} // namespace kolvi
