#include "app/SoftwareUpdater.h"

#include "platform/UrlPolicy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace kolvi {

SoftwareUpdater::SoftwareUpdater(std::optional<QString> feedURL, QVersionNumber currentVersion, Clock& clock,
                                 QObject* parent)
    : QObject(parent)
    , m_feedURL(std::move(feedURL))
    , m_currentVersion(std::move(currentVersion))
    , m_clock(clock)
{
}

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

void SoftwareUpdater::check()
{
    QNetworkRequest request(m_feed);
    request.setTransferTimeout(30'000);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError)
            handleFeed(reply->readAll());
    });
}

void SoftwareUpdater::handleFeed(const QByteArray& body)
{
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    const QString version = feed.value(QStringLiteral("version")).toString().trimmed();
    const QVersionNumber offered = QVersionNumber::fromString(version);
    if (offered.isNull() || QVersionNumber::compare(offered.normalized(), m_currentVersion.normalized()) <= 0 || version == m_announcedVersion)
        return;
    QUrl page(feed.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!page.isValid() || page.scheme() != QLatin1String("https"))
        page = QUrl();
    m_announcedVersion = version;
    emit updateAvailable(version, page);
}

} // namespace kolvi
