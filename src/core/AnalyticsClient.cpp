/*
 * Events are stamped and queued in memory, then posted as one JSON batch when the queue is full or
 * a delay has passed. An empty project key is the off switch: capture() drops events and flush()
 * sends nothing until setup() accepts a key and host. The identity is read from the settings at
 * construction, so it is fixed for the client's lifetime.
 */
#include "core/AnalyticsClient.h"

#include "core/Settings.h"
#include "platform/UrlPolicy.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace kolvi {

AnalyticsClient& AnalyticsClient::shared()
{
    // The application object owns the client, so it must exist before the first call, and the
    // reference must not be used once it is destroyed.
    static AnalyticsClient* client = [] {
        auto* shared = new AnalyticsClient(Clock::system(), Console::print, QCoreApplication::instance());
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, shared, &AnalyticsClient::flush);
        return shared;
    }();
    return *client;
}

AnalyticsClient::AnalyticsClient(Clock& clock, Console::Sink console, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_console(std::move(console))
    , m_distinctId(storedDistinctId())
    , m_http(clock)
{
}

QString AnalyticsClient::storedDistinctId()
{
    Settings& settings = Settings::shared();
    QString id = settings.value(Settings::analyticsDistinctId);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        settings.setValue(Settings::analyticsDistinctId, id);
    }
    return id;
}

void AnalyticsClient::setup(const QString& projectKey, const QString& host)
{
    // Trailing slashes go first, so a host ending in "//" still yields a single slash before
    // "batch/".
    QString base = host.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/batch/"), QUrl::StrictMode);
    // An empty key turns the client off silently; only a key with an unsuitable host is reported.
    if (projectKey.isEmpty() || !UrlPolicy::mayCarrySecrets(url)) {
        if (!projectKey.isEmpty())
            m_console(
                QStringLiteral("⚠️ Analytics stay off: the host must use https (or http to a loopback address)."));
        m_projectKey.clear();
        return;
    }
    m_projectKey = projectKey;
    m_batchURL = url;
}

void AnalyticsClient::capture(const QString& event, const QVariantMap& properties)
{
    if (!isEnabled())
        return;
    m_queue.append(QJsonObject{
        {QStringLiteral("event"), event},
        {QStringLiteral("distinct_id"), m_distinctId},
        {QStringLiteral("properties"), QJsonObject::fromVariantMap(properties)},
        {QStringLiteral("timestamp"), m_clock.now().toUTC().toString(Qt::ISODateWithMs)},
    });
    // The 50th event sends at once. Before that, the first event starts the 10-second timer and
    // later ones don't restart it, so steady traffic can't postpone a batch.
    if (m_queue.size() >= maxBatchSize)
        flush();
    else if (!m_scheduledFlush.isActive())
        m_scheduledFlush = m_clock.schedule(flushDelay, this, [this] { flush(); });
}

void AnalyticsClient::flush()
{
    // Without this, a timer left from a batch that filled up early would cut the next batch's
    // delay short.
    m_scheduledFlush.cancel();
    if (m_queue.isEmpty() || !isEnabled())
        return;
    const QJsonObject body{{QStringLiteral("api_key"), m_projectKey}, {QStringLiteral("batch"), m_queue}};
    m_queue = QJsonArray();
    HttpRequest request("POST", m_batchURL);
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.deadline = sendTimeout;
    request.bodyLimit = qsizetype(64) * 1024;
    request.errorBodyLimit = qsizetype(4) * 1024;
    // Delivery is best effort: whatever the outcome, the batch is done with.
    m_http.send(request);
}

} // namespace kolvi
