#pragma once

#include "meetings/MeetingSegment.h"
#include "meetings/MeetingSpeechEngine.h"
#include "meetings/MeetingTranscript.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "platform/TimerHandle.h"
#include "speech/dictation/AudioCapture.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kolvi {

class OwnPlaybackGate;
class OwnSpeech;
class SourceFeed;
class YorbDebugLog;

// Transcribes a meeting on the device from both sides: what the computer plays (the other people,
// "others") and the microphone (the user, "you"), each with a recognizer of its own. Final results
// become segments timed from the meeting's start; echoes of the other side are dropped and
// consecutive results of one speaker merged. The program's own voice is not taken for the other
// people. One instance serves every meeting of the run. Main thread only.
class YorbMeetingTranscriber : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QList<kolvi::MeetingSegment> segments READ segments NOTIFY segmentsChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
public:
    // The longest a stop waits for the recognizers to finish before going on without them.
    static constexpr std::chrono::seconds stopTimeout{15};
    static constexpr std::chrono::seconds elapsedInterval{1};

    using CaptureFactory = std::function<std::unique_ptr<AudioCapture>(MeetingSpeaker)>;

    struct Dependencies {
        std::unique_ptr<MeetingSpeechEngine> engine;
        CaptureFactory makeCapture;
        // The program's own voice, kept out of "others"; may be null.
        OwnSpeech* ownSpeech = nullptr;
        Clock* clock = nullptr; // required
        YorbDebugLog* log = nullptr; // required
        std::function<QLocale()> currentLocale;
        std::function<QStringList()> preferredLanguages;
        qsizetype backlogBytes = 0; // 0: the feeds' default
    };

    // A stopped meeting that produced at least one segment.
    struct Recording {
        QList<MeetingSegment> segments; // ascending by offset
        QDateTime startedAt;
        QDateTime endedAt;
    };

    // The installed pocketsphinx models, the default output's monitor and the default input, and the
    // system clock.
    static Dependencies systemDependencies(OwnSpeech* ownSpeech, YorbDebugLog& log);

    explicit YorbMeetingTranscriber(Dependencies dependencies, QObject* parent = nullptr);
    ~YorbMeetingTranscriber() override;

    // Begins a meeting once a start or stop under way has ended; does nothing while one is
    // recording. A start that fails, or is cancelled before it records, closes whatever it opened.
    QCoro::Task<Result<>> start(CancelTokenPtr cancel = {});
    // Ends the meeting; the segments once the recognizers have finished (waiting stopTimeout at
    // most). Nothing when no meeting runs or nothing was recognized.
    QCoro::Task<std::optional<Recording>> stop();

    bool isRecording() const { return m_isRecording; }
    // The transcript of the current or last meeting.
    const QList<MeetingSegment>& segments() const { return m_segments; }
    double elapsed() const { return m_elapsed; }

signals:
    void isRecordingChanged();
    void segmentsChanged();
    void elapsedChanged();
    // A start or a stop has ended.
    void settled();

private:
    QCoro::Task<bool> waitUntilSettled();
    void settle();
    QCoro::Task<Result<>> openFeeds(std::vector<std::unique_ptr<SourceFeed>>& feeds);
    std::unique_ptr<SourceFeed> makeFeed(MeetingSpeaker speaker, std::unique_ptr<UtteranceRecognizer> recognizer);
    QCoro::Task<bool> waitForFeeds();
    void appendResult(MeetingSpeaker speaker, const QString& text);
    void publishSegments(QList<MeetingSegment> segments);
    void setRecording(bool recording);
    void setElapsed(double elapsed);
    void log(const QString& line) const;

    Dependencies m_d;
    OwnPlaybackGate* m_gate;
    bool m_isRecording = false;
    bool m_isStarting = false;
    // Until its recognizers have finished, a stopped meeting still owns the feeds and the start time.
    bool m_isStopping = false;
    double m_elapsed = 0;
    QList<MeetingSegment> m_segments;
    MeetingTranscript m_transcript;
    std::optional<QDateTime> m_startedAt;
    TimerHandle m_elapsedTimer;
    std::vector<std::unique_ptr<SourceFeed>> m_feeds;
};

} // namespace kolvi
