#pragma once

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/HttpClient.h"

#include <QJsonArray>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

namespace kolvi {

// The product-analytics client: named events with properties, queued and sent in batches as
// "POST <host>/batch/". Capturing never blocks and never fails towards the caller; a batch that
// can't be delivered is dropped. Off (events dropped) until set up with a key and a host that may
// carry it. Every event carries one anonymous identity kept in the settings.
class AnalyticsClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds flushDelay{10'000};
    static constexpr qsizetype maxBatchSize = 50;
    // A batch that isn't delivered within this time is dropped.
    static constexpr std::chrono::seconds sendTimeout{30};

    // The program's client, on the system clock; flushes what is queued when the application quits.
    static AnalyticsClient& shared();

    explicit AnalyticsClient(Clock& clock, Console::Sink console = Console::print, QObject* parent = nullptr);

    // A key with a host that may not carry it leaves the client off and says so on the console.
    void setup(const QString& projectKey, const QString& host);
    bool isEnabled() const { return !m_projectKey.isEmpty(); }

    void capture(const QString& event, const QVariantMap& properties = {});
    // Sends what is queued now.
    void flush();

    QString distinctId() const { return m_distinctId; }

private:
    static QString storedDistinctId();

    Clock& m_clock;
    Console::Sink m_console;
    QString m_projectKey;
    QUrl m_batchURL;
    QString m_distinctId;
    QJsonArray m_queue;
    TimerHandle m_scheduledFlush;
    HttpClient m_http;
};

} // namespace kolvi
