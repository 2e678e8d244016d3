/*
 * Keeps remembered facts in a file-backed record list and turns the newest of them into a prompt
 * block. Texts are folded to one line before they are compared or stored, which both the duplicate
 * check and the line-per-fact prompt rely on. Adding and forgetting take effect in memory even if
 * the file can't be written, while remove and clear take effect only once saved; itemsChanged
 * follows that difference.
 */
#include "knowledge/YorbMemory.h"

#include "core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/LogText.h"
#include "platform/RecordCodec.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace kolvi {

namespace {

// Trimmed, each line break with the blanks around it made one space.
QString oneLine(const QString& text)
{
    // The blanks on both sides belong to the match, so "likes tea \r\n\r\n  and cake" becomes
    // "likes tea and cake" with a single space. Blanks within a line stay as they are.
    static const QRegularExpression lineBreaks(
        QStringLiteral("\\s*[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]+\\s*"));
    // Trimming comes first, so that line breaks at either end vanish instead of turning into a
    // leading or trailing space.
    return text.trimmed().replace(lineBreaks, QStringLiteral(" "));
}

} // namespace

YorbMemory& YorbMemory::shared()
{
    static YorbMemory memory(AppPaths::dataDir(), Clock::system(), YorbDebugLog::shared());
    return memory;
}

YorbMemory::YorbMemory(const QString& folder, Clock& clock, YorbDebugLog& log, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_items(QDir(folder).filePath(fileName), QStringLiteral("memory"), {maxItems, maxFileBytes}, log)
{
}

bool YorbMemory::add(const QString& text, const std::optional<QString>& appBundleID)
{
    const QString fact = oneLine(text);
    if (fact.isEmpty())
        return false;
    // Compares against the folded text, as the stored facts were folded too. A fact already known
    // under another application is refused, and the stored one keeps its application and date.
    const bool known = std::any_of(items().begin(), items().end(), [&fact](const YorbMemoryItem& item) {
        return item.text.compare(fact, Qt::CaseInsensitive) == 0;
    });
    if (known)
        return false;
    // A fact the file can't take stays in memory for the next write to take along.
    m_items.append({QUuid::createUuid(), fact, appBundleID, m_clock.now()}, maxItems,
                   QStringLiteral("memory + ") + LogText::quoted(fact)
                       + (appBundleID ? QStringLiteral(" [") + *appBundleID + QLatin1Char(']') : QString()),
                   Records::OnFailure::keep);
    emit itemsChanged();
    return true;
}

void YorbMemory::forget(const QString& text)
{
    const QString words = text.toLower().trimmed();
    // Every text contains the empty string, so without this return a blank request would remove
    // all facts.
    if (words.isEmpty())
        return;
    const Records::Outcome outcome = m_items.change(
        [&](QList<YorbMemoryItem>& items) -> std::optional<QString> {
            const qsizetype removed =
                items.removeIf([&words](const YorbMemoryItem& item) { return item.text.toLower().contains(words); });
            // Returning no log text is how the edit reports that nothing matched.
            if (removed == 0)
                return std::nullopt;
            return QStringLiteral("memory − matching %1: %2 removed")
                .arg(LogText::quoted(text), QString::number(removed));
        },
        Records::OnFailure::keep);
    // Any outcome but unchanged is announced, because a removal that couldn't be saved still holds
    // in memory. note() is stricter, since remove and clear restore the facts when the write
    // fails.
    if (outcome != Records::Outcome::unchanged)
        emit itemsChanged();
}

bool YorbMemory::note(Records::Outcome outcome)
{
    if (outcome == Records::Outcome::saved)
        emit itemsChanged();
    return Records::succeeded(outcome);
}

bool YorbMemory::remove(const QUuid& id)
{
    return note(m_items.remove(id, QStringLiteral("memory − removed 1 (%1)").arg(RecordCodec::encodeUuid(id))));
}

bool YorbMemory::clear()
{
    return note(m_items.clear(QStringLiteral("memory − cleared all")));
}

QString YorbMemory::promptBlock(const std::optional<QString>& appBundleID) const
{
    // The pointers avoid copying facts and stay valid because nothing changes the list before the
    // lines are built.
    QList<const YorbMemoryItem*> qualifying;
    for (const YorbMemoryItem& item : items()) {
        if (!item.appBundleID || item.appBundleID == appBundleID)
            qualifying.append(&item);
    }
    if (qualifying.isEmpty())
        return {};
    const QDateTime now = m_clock.now();
    QStringList lines;
    // last() must not be asked for more than there is, hence the min. With 75 qualifying facts the
    // first 15 are skipped and the newest 60 are listed, still oldest first. The limit applies
    // after the filter, so facts of other applications use up none of it.
    for (const YorbMemoryItem* item : qualifying.last(std::min(qualifying.size(), maxPromptItems)))
        lines.append(QStringLiteral("- [") + dayTag(item->createdAt, now) + QStringLiteral("] ") + item->text);
    return promptHeader + lines.join(QLatin1Char('\n'));
}

QString YorbMemory::dayTag(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    // Counts calendar days in local time, not spans of 24 hours: a fact from 23:50 is already
    // "yesterday" at 00:10.
    const QDate day = date.toLocalTime().date();
    const qint64 daysAgo = day.daysTo(now.toLocalTime().date());
    if (daysAgo == 0)
        return QStringLiteral("today");
    if (daysAgo == 1)
        return QStringLiteral("yesterday");
    // Stops at six days because a weekday name repeats after seven: on a Tuesday, six days ago is
    // "wednesday", while seven days ago would be "tuesday" again and gets a date instead.
    if (daysAgo < 7)
        return locale.toString(day, QStringLiteral("dddd")).toLower();
    return locale.toString(day, QStringLiteral("MMM d"));
}

QString YorbMemory::dayTag(const QDateTime& date) const
{
    return dayTag(date, m_clock.now());
}

} // namespace kolvi
