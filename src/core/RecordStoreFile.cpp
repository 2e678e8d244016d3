/*
 * Reads and rewrites a store's JSON file, remembering between calls what the read left unresolved:
 * an unusable file still at its path, or an overlong list with no copy yet. A write first drops
 * that state if the file has vanished, then retries the move, then makes the copy, and only then
 * replaces the content. When the move or the copy fails, the write ends before the content is
 * replaced and the state stays for the next attempt.
 */
#include "core/RecordStoreFile.h"

#include "core/YorbDebugLog.h"
#include "platform/RecordFile.h"

#include <QFileInfo>
#include <QJsonArray>

namespace kolvi {

namespace {
// How many times the records a store keeps make a list no version of it wrote.
constexpr qsizetype farBeyond = 10;
} // namespace

RecordStoreFile::RecordStoreFile(QString filePath, QString name, Limits limits, YorbDebugLog& log)
    : m_filePath(std::move(filePath))
    , m_name(std::move(name))
    , m_limits(limits)
    , m_log(log)
{
}

std::optional<QJsonDocument> RecordStoreFile::readDocument()
{
    // A missing file has size 0 here, so it passes on to readJson and comes back as Missing.
    if (const qint64 size = QFileInfo(m_filePath).size(); size > m_limits.bytes) {
        noteUnusable(QStringLiteral("of %1 bytes, more than the store ever writes (%2)").arg(size).arg(m_limits.bytes),
                     RecordFile::moveAside(m_filePath));
        return std::nullopt;
    }
    const RecordFile::JsonRead read = RecordFile::readJson(m_filePath);
    switch (read.status) {
    case RecordFile::Status::Missing:
        return std::nullopt;
    case RecordFile::Status::Ok: {
        const qsizetype count = read.document.array().size();
        // With a bound of 200 records, a list of 2001 is set aside, one of 201 to 2000 is read but
        // noted for copying, and one of 200 needs neither.
        if (count > farBeyond * m_limits.records) {
            noteUnusable(
                QStringLiteral("of %1 records, far more than the store keeps (%2)").arg(count).arg(m_limits.records),
                RecordFile::moveAside(m_filePath));
            return std::nullopt;
        }
        if (count > m_limits.records)
            m_uncopiedRecords = count;
        return read.document;
    }
    case RecordFile::Status::Corrupt:
        break;
    }
    // The read itself reports where the corrupt file went, so no move is made here.
    noteUnusable(QStringLiteral("unreadable"), read.asidePath);
    return std::nullopt;
}

// A file that parsed as JSON but holds no records of this store.
void RecordStoreFile::setAside()
{
    noteUnusable(QStringLiteral("undecodable"), RecordFile::moveAside(m_filePath));
}

void RecordStoreFile::noteUnusable(const QString& how, const QString& asidePath)
{
    m_unreadableInPlace = asidePath.isEmpty();
    // An overlong list that then fails to decode had set this count; the file is now either moved
    // whole or guarded by the flag above.
    m_uncopiedRecords = 0;
    m_log.log(YorbDebugLog::Category::error,
              m_name + QStringLiteral(" file ") + how + QStringLiteral(", starting empty; ")
                  + (m_unreadableInPlace ? QStringLiteral("it could not be set aside and is left as it is")
                                         : QStringLiteral("kept as ") + asidePath));
}

bool RecordStoreFile::write(const QJsonDocument& document, const QString& successLine)
{
    forgetAGoneFile();
    if (m_unreadableInPlace) {
        m_unreadableInPlace = RecordFile::moveAside(m_filePath).isEmpty();
        if (m_unreadableInPlace) {
            m_log.log(YorbDebugLog::Category::error,
                      m_name + QStringLiteral(" not written: the unreadable file could not be set aside"));
            return false;
        }
    }
    // This has to precede writeJson, which replaces the file holding the longer list.
    if (!keepCopyBeforeCut(document))
        return false;
    if (!RecordFile::writeJson(m_filePath, document)) {
        m_log.log(YorbDebugLog::Category::error, m_name + QStringLiteral(" could not be written to ") + m_filePath);
        return false;
    }
    if (!successLine.isEmpty())
        m_log.log(YorbDebugLog::Category::info, successLine);
    return true;
}

void RecordStoreFile::forgetAGoneFile()
{
    if ((m_unreadableInPlace || m_uncopiedRecords > 0) && !QFileInfo::exists(m_filePath)) {
        m_unreadableInPlace = false;
        m_uncopiedRecords = 0;
    }
}

bool RecordStoreFile::keepCopyBeforeCut(const QJsonDocument& document)
{
    const qsizetype count = document.array().size();
    // If 250 records were read, a write of 250 goes through without a copy and the count stays,
    // while a write of 200 needs the copy first.
    if (m_uncopiedRecords == 0 || count >= m_uncopiedRecords)
        return true;
    const QString copyPath = RecordFile::copyAside(m_filePath, QStringLiteral("uncut"));
    if (copyPath.isEmpty()) {
        m_log.log(YorbDebugLog::Category::error,
                  m_name
                      + QStringLiteral(" not written: the file of %1 records could not be copied before keeping %2")
                            .arg(m_uncopiedRecords)
                            .arg(count));
        return false;
    }
    m_log.log(YorbDebugLog::Category::info,
              m_name
                  + QStringLiteral(" file of %1 records, more than the store keeps "
                                   "(%2): keeping %3, the whole list kept as %4")
                        .arg(m_uncopiedRecords)
                        .arg(m_limits.records)
                        .arg(count)
                        .arg(copyPath));
    // Cleared only once the copy exists, so later, shorter writes don't copy again.
    m_uncopiedRecords = 0;
    return true;
}

} // namespace kolvi
