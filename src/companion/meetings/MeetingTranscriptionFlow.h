#pragma once

#include "companion/meetings/MeetingFlow.h"
#include "llm/MeetingSummaryReply.h"
#include "meetings/MeetingSegment.h"
#include "meetings/YorbMeetingTranscriber.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace kolvi {

class MemoryStore;
struct SavedMeeting;
class VoiceState;
class YorbDebugLog;

// A meeting from "start transcribing" to its saved record: the spoken lines, the recording pill
// with its running time, and at the stop the model's summary, the record and up to three
// remembered facts. One meeting at a time goes through idle, starting, running and stopping: a
// start is taken only when idle, a stop only while running, and a stop asked while starting is
// applied as soon as the start ends. The meeting's work is its own, so whatever ends a reply
// never ends a meeting. Main thread only.
class MeetingTranscriptionFlow : public MeetingFlow {
    Q_OBJECT
public:
    static inline const QString startLine =
        QStringLiteral("alright, i'm listening in. say stop transcribing when you're done.");
    static inline const QString startFailedLine = QStringLiteral("actually, i couldn't start transcribing — ");
    static inline const QString nothingCaughtLine =
        QStringLiteral("stopped — but i didn't catch anything worth saving.");
    static inline const QString gistLine = QStringLiteral("here's the gist. ");
    static inline const QString savedLine = QStringLiteral("saved the transcript.");
    static inline const QString fallbackTitle = QStringLiteral("Meeting");
    static constexpr qsizetype rememberedFactLimit = 3;
    // The longest transcript sent for the summary, in characters; the record keeps all of it.
    static constexpr qsizetype summaryTranscriptLimit = 150'000;
    static constexpr std::chrono::seconds pillRefreshInterval{1};

    // The meeting transcriber, made on first use.
    struct Transcriber {
        // Waits for a start or stop under way; once cancelled, it records nothing.
        std::function<QCoro::Task<Result<>>(CancelTokenPtr cancel)> start;
        // None when nothing was recognized.
        std::function<QCoro::Task<std::optional<YorbMeetingTranscriber::Recording>>()> stop;
        // What has been recognized so far, for a meeting that must be saved at once.
        std::function<QList<MeetingSegment>()> segments;
        std::function<double()> elapsed;
    };

    struct Pill {
        std::function<void(std::function<void()> onStop)> show;
        std::function<void()> hide;
        std::function<void(double seconds)> setElapsed;
    };

    struct Collaborators {
        Clock& clock;
        YorbDebugLog& log;
        Transcriber transcriber;
        Pill pill;
        // Whether this computer can transcribe meetings.
        std::function<bool()> isSupported;
        // Speaks one line; ends once it has been spoken.
        std::function<QCoro::Task<>(QString line)> speak;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
        std::function<void(bool)> setTranscribingMeeting;
        // Ends the companion's reply in progress, so the meeting's line is not spoken over it.
        std::function<void()> cancelCurrentTurn;
        std::function<QCoro::Task<std::optional<QString>>()> accessToken;
        std::function<QCoro::Task<Result<MeetingSummaryReply>>(QString transcript, std::optional<QString> token,
                                                               CancelTokenPtr cancel)>
            summarize;
        std::function<void(const SavedMeeting&)> saveMeeting;
        MemoryStore& memory;
    };

    explicit MeetingTranscriptionFlow(Collaborators collaborators, QObject* parent = nullptr);
    ~MeetingTranscriptionFlow() override;

    bool isSupported() const override;
    void startMeetingTranscription() override;
    void stopMeetingTranscription() override;
    QCoro::Task<> announceMeetingUnsupported() override;
    void endMeetingNow() override;

    Phase phase() const override { return m_phase; }
    // "You: …" and "Others: …", one line per segment.
    static QString transcriptText(const QList<MeetingSegment>& segments);

private:
    QCoro::Task<> runMeetingStart(CancelTokenPtr task);
    QCoro::Task<> runMeetingStop(CancelTokenPtr task);
    QCoro::Task<QString> summarizeAndSave(YorbMeetingTranscriber::Recording recording, CancelTokenPtr task);
    void showMeetingPill();
    void refreshMeetingPillElapsed();
    void endRunningMeeting();
    void saveRecord(SavedMeeting meeting);
    void saveFallbackRecord(const YorbMeetingTranscriber::Recording& recording);
    void log(const QString& line) const;
    void setPhase(Phase phase);

    Collaborators m_c;
    Phase m_phase = Phase::idle;
    bool m_stopAfterStart = false;
    // The start or the stop under way; cancelled only when the meeting must end at once.
    CancelTokenPtr m_meetingTask;
    TimerHandle m_meetingNotchTimer;
    QDateTime m_startedAt;
    // The stopping meeting's record is in the store.
    bool m_recordSaved = false;
    // The stopped meeting's transcript while its summary is asked for.
    std::optional<YorbMeetingTranscriber::Recording> m_recordingInFlight;
};

} // namespace kolvi
