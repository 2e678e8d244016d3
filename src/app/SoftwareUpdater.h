#pragma once

#include "platform/Clock.h"
#include "platform/HttpClient.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVersionNumber>
#include <optional>

namespace kolvi {

// Looks for new versions in the configured update feed (UpdateFeedURL): a JSON object with
// "version" and the "url" of the download page. Off when no feed is configured. It only tells the
// user: nothing is downloaded or run.
class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::hours checkInterval{24};
    // A check that isn't answered within this time waits for the next one.
    static constexpr std::chrono::seconds checkTimeout{30};

    SoftwareUpdater(std::optional<QString> feedURL, QVersionNumber currentVersion, Clock& clock,
                    QObject* parent = nullptr);

    // Checks now and then once a day. False, with why, when the feed address can't be used.
    bool start(QString* error);
    bool isRunning() const { return m_task.isActive(); }

signals:
    // A newer version is listed; page is its https download page (empty when the feed gave none).
    void updateAvailable(const QString& version, const QUrl& page);
    // A check ended, answered or not (after updateAvailable when it found a newer version).
    void checkFinished();

private:
    QCoro::Task<void> check();
    void handleFeed(const QByteArray& body);

    std::optional<QString> m_feedURL;
    QUrl m_feed;
    QVersionNumber m_currentVersion;
    Clock& m_clock;
    HttpClient m_http;
    TimerHandle m_task;
    QString m_announcedVersion;
};

} // namespace kolvi
