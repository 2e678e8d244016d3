#pragma once

#include "core/RecordList.h"
#include "knowledge/MemoryStore.h"
#include "knowledge/YorbMemoryItem.h"

#include <QList>
#include <QLocale>
#include <QObject>

namespace kolvi {

class Clock;
class YorbDebugLog;

// The facts the companion remembers about the user, oldest first, in "memory.json" of its folder.
// Reply tags and the meeting flow add and forget facts, the memory page removes and clears them,
// and every agent turn's system prompt carries the newest of them. Readers that show the facts take
// a fresh copy of items() at each itemsChanged. Main thread only.
class YorbMemory final : public QObject, public MemoryStore {
    Q_OBJECT
public:
    static constexpr qsizetype maxItems = 400;
    static constexpr qsizetype maxPromptItems = 60;
    // A fact is a line the model wrote in a reply; none comes near 16 KiB, so a larger file was
    // never written by this store.
    static constexpr qint64 maxFileBytes = maxItems * 16 * 1024;
    static inline const QString fileName = QStringLiteral("memory.json");
    static inline const QString promptHeader = QStringLiteral(
        "what you remember about this user, each tagged with when you learned it (use it naturally to be "
        "helpful — do NOT recite it back or mention that you remember). the tags let you answer questions "
        "about time — \"what was i working on tuesday\", \"what did i do last week\" — so read them when the "
        "question is about when something happened. never say a date out loud unless they actually asked "
        "about timing:\n");

    // The program's memory in its data folder, made on first use.
    static YorbMemory& shared();

    // Reads folder/memory.json once.
    YorbMemory(const QString& folder, Clock& clock, YorbDebugLog& log, QObject* parent = nullptr);

    const QList<YorbMemoryItem>& items() const { return m_items.records(); }
    QString filePath() const { return m_items.filePath(); }

    // The text is trimmed and its line breaks folded to single spaces, so a fact stays one line of
    // the prompt. An empty text or one already known (ignoring case, whatever its application)
    // changes nothing. Beyond maxItems the oldest facts go.
    bool add(const QString& text, const std::optional<QString>& appBundleID) override;
    // Removes every fact that contains the words as they are, ignoring case.
    void forget(const QString& text) override;
    // Removing and clearing keep the facts as they were when the file can't be rewritten, so what the
    // user sees gone is gone for good; false then.
    bool remove(const QUuid& id);
    bool clear();

    // The header and one "- [day] fact" line for each of the newest maxPromptItems facts that are
    // general or belong to the given application (compared exactly), oldest first; empty when none.
    QString promptBlock(const std::optional<QString>& appBundleID) const override;
    qsizetype itemCount() const override { return items().size(); }

    // "today", "yesterday", the weekday within a week, else "MMM d", in the locale's words.
    static QString dayTag(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());
    // The day tag of the date as of the store's clock now.
    QString dayTag(const QDateTime& date) const;

signals:
    // After every change the facts in memory took, also one kept for the next write to save.
    void itemsChanged();

private:
    using Records = RecordList<YorbMemoryItem>;

    // Tells the readers of a change that was made; false when the file couldn't take it.
    bool note(Records::Outcome outcome);

    Clock& m_clock;
    Records m_items;
};

} // namespace kolvi
