#pragma once

#include "platform/Clock.h"
#include "platform/SerialQueue.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace kolvi {

// The diagnostic log: short, categorized lines in "yorb-debug.log", tied together per interaction
// by a four-character identifier. Never blocks the caller and never reports a failure; lines reach
// the file in call order. At most one older copy ("yorb-debug.1.log") is kept.
class YorbDebugLog {
public:
    enum class Category { input, capture, route, turn, tool, coord, speak, voiceState, mission, error, info };

    static constexpr quint64 maxFileSizeBytes = 5'242'880;
    static constexpr qsizetype transcriptLimit = 200;
    static constexpr qsizetype speechLimit = 160;

    // The program's log under the XDG state folder.
    static YorbDebugLog& shared();
    // Waits until every line given to the program's log is on disk; nothing when it was never made.
    static void flushShared();

    // A log writing to folder/yorb-debug.log; the folder is made (0700) only here, at creation.
    YorbDebugLog(const QString& folder, Clock& clock);

    void log(Category category, const QString& message);
    void beginInteraction(const QString& transcript);
    void endInteraction(const QString& outcome);
    void logSpeech(const QString& raw, const QString& spoken);

    QString filePath() const { return m_filePath; }
    // Waits until every line logged so far is on disk (tests and shutdown).
    void flush();

    static QString categoryName(Category category);
    // Line feeds become spaces, then the text is cut to limit characters with "…".
    static QString prepare(const QString& text, qsizetype limit);

private:
    void enqueue(const QDateTime& date, const QString& message);
    void writeLine(const QDateTime& date, const QString& message);
    void rotateIfNeeded();

    bool m_isEnabled = true;
    Clock& m_clock;
    QString m_filePath;
    QString m_rotatedPath;
    QString m_currentInteractionID = QStringLiteral("----"); // written only on the queue
    std::unique_ptr<SerialQueue> m_writeQueue;
};

} // namespace kolvi
