/*
 * Keeps a single activity in memory, loaded from its file at construction and replaced by each
 * save. Whether it may be resumed is worked out from the clock at every query, so a record expires
 * without being deleted. Both the summary and the prompt line go through resumableAge, which keeps
 * the panel and the prompt agreeing on the time limit.
 */
#include "knowledge/YorbSessionState.h"

#include "core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"

#include <QDir>

namespace kolvi {

namespace {

// "about N <unit>s ago", with the unit singular for one.
QString aboutAgo(qint64 count, const QString& unit)
{
    return QStringLiteral("about %1 %2%3 ago").arg(count).arg(unit, count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

YorbSessionState& YorbSessionState::shared()
{
    static YorbSessionState state(AppPaths::dataDir(), Clock::system(), YorbDebugLog::shared());
    return state;
}

YorbSessionState::YorbSessionState(const QString& folder, Clock& clock, YorbDebugLog& log)
    : m_clock(clock)
    , m_file(QDir(folder).filePath(fileName), QStringLiteral("session"), {1, maxFileBytes}, log)
{
    // A document that isn't an object, or whose fields fromJson refuses, leaves no last activity.
    m_lastActivity = m_file.read([](const QJsonDocument& document) {
        return document.isObject() ? YorbLastActivity::fromJson(document.object()) : std::nullopt;
    });
}

void YorbSessionState::save(const QString& summary, const std::optional<QString>& appBundleID)
{
    const QString trimmed = summary.trimmed();
    if (trimmed.isEmpty())
        return;
    // Memory is updated before the file, so the new activity can be resumed in this run whatever
    // becomes of the write.
    m_lastActivity = YorbLastActivity{trimmed, appBundleID, m_clock.now()};
    m_file.write(QJsonDocument(m_lastActivity->toJson()),
                 QStringLiteral("resume saved: \"") + trimmed + QLatin1Char('"'));
}

std::optional<double> YorbSessionState::resumableAge() const
{
    if (!m_lastActivity)
        return std::nullopt;
    // The age turns negative if the clock was set back after the save; such a record isn't offered
    // until the clock passes its time again.
    const double age = double(m_lastActivity->recordedAt.msecsTo(m_clock.now())) / 1000.0;
    if (age < 0 || age > maxResumeAgeSeconds)
        return std::nullopt;
    return age;
}

std::optional<QString> YorbSessionState::resumableSummary() const
{
    if (!resumableAge())
        return std::nullopt;
    // Reading the activity needs no check of its own, since resumableAge gives a value only when
    // there is one.
    return m_lastActivity->summary;
}

QString YorbSessionState::resumePromptLine() const
{
    const std::optional<double> age = resumableAge();
    if (!age)
        return {};
    return QStringLiteral("last time, ") + relativeAgoPhrase(*age) + QStringLiteral(" you were in the middle of: ")
        + m_lastActivity->summary + resumeInstruction;
}

QString YorbSessionState::relativeAgoPhrase(double ageSeconds)
{
    // Each unit is cut down, not rounded: 119 seconds are 1 minute, 3599 seconds 59 minutes, and
    // 3600 seconds make 60 minutes and so go on to 1 hour.
    const auto minutes = qint64(ageSeconds / 60);
    if (minutes < 1)
        return QStringLiteral("just a moment ago");
    if (minutes <= 59)
        return aboutAgo(minutes, QStringLiteral("minute"));
    const auto hours = qint64(ageSeconds / 3600);
    if (hours <= 23)
        return aboutAgo(hours, QStringLiteral("hour"));
    // At least 24 hours have passed here, so days is 1 or more. For example, 90,000 seconds are 25
    // hours, which gives 1 and "yesterday". A resumable record reaches "about 2 days ago" only at
    // exactly 172,800 seconds, the end of its time.
    const auto days = qint64(ageSeconds / 86400);
    if (days == 1)
        return QStringLiteral("yesterday");
    return aboutAgo(days, QStringLiteral("day"));
}

} // namespace kolvi
