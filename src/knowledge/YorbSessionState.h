#pragma once

#include "core/RecordStoreFile.h"
#include "knowledge/SessionStore.h"
#include "knowledge/YorbLastActivity.h"

namespace kolvi {

class Clock;
class YorbDebugLog;

// The last unfinished activity, in "session.json" of its folder. For 48 hours after it was recorded
// it gives every agent turn's system prompt a resume line and the panel a card to continue it; an
// older record stays stored but offers nothing. Main thread only.
class YorbSessionState final : public SessionStore {
public:
    static constexpr double maxResumeAgeSeconds = 172'800;
    // One summary of a line or two that the model wrote.
    static constexpr qint64 maxFileBytes = qint64{64} * 1024;
    static inline const QString fileName = QStringLiteral("session.json");
    static inline const QString resumeInstruction = QStringLiteral(
        ". ONLY bring this up if the user asks to continue, resume, or says something like \"where were we\" — "
        "then pick up naturally from there. otherwise ignore this completely and do NOT mention it.");

    // The program's record in its data folder, made on first use.
    static YorbSessionState& shared();

    // Reads folder/session.json once.
    YorbSessionState(const QString& folder, Clock& clock, YorbDebugLog& log);

    const std::optional<YorbLastActivity>& lastActivity() const { return m_lastActivity; }
    QString filePath() const { return m_file.filePath(); }

    // Replaces the record with the trimmed summary, recorded now; a summary that trims to nothing
    // keeps the record as it was.
    void save(const QString& summary, const std::optional<QString>& appBundleID) override;
    // The summary while the record is between 0 and 48 hours old, both ends included.
    std::optional<QString> resumableSummary() const;
    // "last time, <how long ago> you were in the middle of: <summary>" and the instruction, or empty
    // when nothing is resumable.
    QString resumePromptLine() const override;

    // How long ago an age in seconds was, in words: "just a moment ago", "about 5 minutes ago",
    // "about 1 hour ago", "yesterday", "about 2 days ago".
    static QString relativeAgoPhrase(double ageSeconds);

private:
    // The age of a resumable record; none without one.
    std::optional<double> resumableAge() const;

    Clock& m_clock;
    RecordStoreFile m_file;
    std::optional<YorbLastActivity> m_lastActivity;
};

} // namespace kolvi
