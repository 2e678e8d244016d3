#pragma once

#include <QJsonDocument>
#include <QString>
#include <optional>

namespace kolvi {

class YorbDebugLog;

// The file of a store that holds its whole list in memory: read once when the store starts and
// rewritten whole (atomically, owner-only) after each change. A file that can't be read or decoded
// is set aside under another name and kept, never overwritten, and the store starts empty; so is
// one far larger than its store ever writes (before it is read, since reading it would hold up the
// start for as long as it takes), and a list of far more records than the store keeps (before they
// are decoded, and so that the next change doesn't silently drop all but the newest); a list a little
// longer than the store keeps, as an older version may have left, is read whole, and the first write
// that holds fewer records than it keeps a copy of it first, so the records cut to the store's
// bound are not lost. Every failure goes to the diagnostic log under error. Main thread only.
class RecordStoreFile {
public:
    struct Limits {
        // The most records the store keeps; a list of more than tenfold is none the store wrote.
        qsizetype records;
        // The size no file of the store reaches: its most records at their largest.
        qint64 bytes;
    };

    // name is how log lines call the store's records, e.g. "memory".
    RecordStoreFile(QString filePath, QString name, Limits limits, YorbDebugLog& log);

    QString filePath() const { return m_filePath; }

    // What decode makes of the file; none when the file is missing, unreadable or undecodable.
    template <typename Decode> auto read(Decode decode) -> decltype(decode(QJsonDocument()))
    {
        const std::optional<QJsonDocument> document = readDocument();
        if (!document)
            return std::nullopt;
        auto decoded = decode(*document);
        if (!decoded)
            setAside();
        return decoded;
    }

    // Replaces the file's content and then logs successLine under info (when not empty); a failed
    // write logs the failure under error instead and leaves the older file as it was. So does one
    // that would cut a list longer than the store keeps when no copy of it could be made, or replace
    // an unreadable file that could not be set aside: the next write tries again.
    bool write(const QJsonDocument& document, const QString& successLine);

private:
    std::optional<QJsonDocument> readDocument();
    void setAside();
    // A file removed since it was read (by the user, or with its folder) leaves nothing to set
    // aside or copy: waiting for that would refuse every write for the rest of the run.
    void forgetAGoneFile();
    // False when the write of document would cut records read from a list longer than the store
    // keeps and no copy of the file could be made.
    bool keepCopyBeforeCut(const QJsonDocument& document);
    // Logs why the file gives no records and where it now lies (empty: still at its own path).
    void noteUnusable(const QString& how, const QString& asidePath);

    QString m_filePath;
    QString m_name;
    Limits m_limits;
    YorbDebugLog& m_log;
    // An unreadable file that could not be set aside still lies at the path: nothing may replace it
    // until it has been moved.
    bool m_unreadableInPlace = false;
    // How many records the file held when read, while it held more than the store keeps and no
    // copy of it has been made; otherwise 0.
    qsizetype m_uncopiedRecords = 0;
};

} // namespace kolvi
