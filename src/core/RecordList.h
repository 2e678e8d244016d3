#pragma once

#include "core/RecordStoreFile.h"
#include "platform/RecordCodec.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace kolvi {

// The first record with that id, to change in place; null when there is none.
template <typename Record, typename Id> Record* recordWithId(QList<Record>& records, const Id& id)
{
    const auto found =
        std::find_if(records.begin(), records.end(), [&id](const Record& record) { return record.id == id; });
    return found == records.end() ? nullptr : &*found;
}

// The records of a store that keeps its whole list in memory, oldest first, and the file that holds
// them (see RecordStoreFile): read once when the store starts, rewritten whole after a change. A
// change the file can't take is undone unless the store keeps it, so what the store's readers see
// is what the file holds. T is written by T::toJson and read by T::fromJson. Main thread only.
template <typename T> class RecordList {
public:
    enum class Outcome {
        // There was nothing to change: nothing was written, and that is no failure.
        unchanged,
        saved,
        // The file couldn't be rewritten; the records are as they were before.
        failed,
    };

    // True unless the file couldn't take the change: nothing to change is no failure.
    static bool succeeded(Outcome outcome) { return outcome != Outcome::failed; }

    // name is how log lines call the records, e.g. "memory"; limits bound the file (see RecordStoreFile).
    RecordList(QString filePath, QString name, RecordStoreFile::Limits limits, YorbDebugLog& log)
        : m_file(std::move(filePath), std::move(name), limits, log)
        , m_records(m_file.read([](const QJsonDocument& document) { return RecordCodec::decodeList<T>(document); })
                        .value_or(QList<T>()))
    {
    }

    const QList<T>& records() const { return m_records; }
    QString filePath() const { return m_file.filePath(); }

    // What becomes of a change the file can't take.
    enum class OnFailure {
        undo,
        // Kept in memory, for the next write to take along: what the user made is not lost.
        keep,
    };

    // edit changes the records and gives the log line of what it did (empty: nothing to log), or
    // none when it had nothing to change; the change is then written, and logged once it is.
    Outcome change(const std::function<std::optional<QString>(QList<T>&)>& edit, OnFailure onFailure = OnFailure::undo)
    {
        // Shares the records until edit detaches them, so it keeps them as they were.
        QList<T> before = m_records;
        const std::optional<QString> successLine = edit(m_records);
        if (!successLine)
            return Outcome::unchanged;
        if (m_file.write(QJsonDocument(RecordCodec::encodeList(m_records)), *successLine))
            return Outcome::saved;
        if (onFailure == OnFailure::undo)
            m_records = std::move(before);
        return Outcome::failed;
    }

    // Adds the record at the end, the oldest going until at most maxCount remain.
    Outcome append(const T& record, qsizetype maxCount, const QString& successLine,
                   OnFailure onFailure = OnFailure::undo)
    {
        return change(
            [&](QList<T>& records) -> std::optional<QString> {
                records.append(record);
                if (records.size() > maxCount)
                    records.remove(0, records.size() - maxCount);
                return successLine;
            },
            onFailure);
    }

    // Removes the records with that id.
    template <typename Id> Outcome remove(const Id& id, const QString& successLine)
    {
        return change([&](QList<T>& records) -> std::optional<QString> {
            if (records.removeIf([&id](const T& record) { return record.id == id; }) == 0)
                return std::nullopt;
            return successLine;
        });
    }

    Outcome clear(const QString& successLine)
    {
        return change([&](QList<T>& records) -> std::optional<QString> {
            if (records.isEmpty())
                return std::nullopt;
            records.clear();
            return successLine;
        });
    }

private:
    RecordStoreFile m_file;
    QList<T> m_records;
};

} // namespace kolvi
