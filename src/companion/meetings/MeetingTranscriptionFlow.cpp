/*
 * Carries a meeting through its phases with two detached coroutines, one for the start and one for
 * the stop, each holding its own cancel token. Between their waits endMeetingNow may finish the
 * meeting or the flow may be destroyed, so they check for both before touching members again.
 * m_recordingInFlight and m_recordSaved tell endMeetingNow what is still unsaved, which keeps a
 * meeting from being saved twice.
 */
#include "companion/meetings/MeetingTranscriptionFlow.h"

#include "companion/state/VoiceState.h"
#include "core/YorbDebugLog.h"
#include "knowledge/MemoryStore.h"
#include "meetings/MeetingTranscriptionError.h"
#include "meetings/SavedMeeting.h"
#include "platform/DetachedTask.h"
#include "platform/GraphemeText.h"

#include <QPointer>

namespace kolvi {

MeetingTranscriptionFlow::MeetingTranscriptionFlow(Collaborators collaborators, QObject* parent)
    : MeetingFlow(parent)
    , m_c(std::move(collaborators))
{
}

MeetingTranscriptionFlow::~MeetingTranscriptionFlow()
{
    // A coroutine still waiting shares this token and gives up at its next check.
    if (m_meetingTask)
        m_meetingTask->cancel();
}

bool MeetingTranscriptionFlow::isSupported() const
{
    return m_c.isSupported();
}

QCoro::Task<> MeetingTranscriptionFlow::announceMeetingUnsupported()
{
    QCoro::Task<> speaking = m_c.speak(MeetingTranscriptionError::unsupportedError().description);
    co_await speaking;
}

void MeetingTranscriptionFlow::startMeetingTranscription()
{
    // A second start while one is starting would start the transcriber twice; one while the last
    // meeting is being saved would start it while its feeds still finish.
    if (m_phase != Phase::idle)
        return;
    m_c.cancelCurrentTurn();
    setPhase(Phase::starting);
    // A stop noted during a start that then failed must not end this meeting.
    m_stopAfterStart = false;
    m_meetingTask = CancelToken::create();
    runDetached(runMeetingStart(m_meetingTask), this);
}

QCoro::Task<> MeetingTranscriptionFlow::runMeetingStart(CancelTokenPtr task)
{
    const QPointer<MeetingTranscriptionFlow> self(this);
    m_c.voice.setState(CompanionVoiceState::responding);
    QCoro::Task<> speaking = m_c.speak(startLine);
    co_await speaking;
    if (!self || task->isCancelled())
        co_return;
    // Ended while starting (sign-out, quit), the transcriber records nothing.
    QCoro::Task<Result<>> starting = m_c.transcriber.start(task);
    const Result<> started = co_await starting;
    // Checked before the result is read, so a start ended by endMeetingNow is not announced as a
    // failure.
    if (!self || task->isCancelled())
        co_return;
    // The phase stays at starting until the apology has been spoken, so no new start is taken
    // while it sounds.
    if (!started.isSuccess()) {
        const QString reason = started.error().description;
        log(QStringLiteral("meeting start failed: ") + reason);
        QCoro::Task<> apologizing = m_c.speak(startFailedLine + reason);
        co_await apologizing;
        if (!self || task->isCancelled())
            co_return;
        setPhase(Phase::idle);
        m_c.voice.setState(CompanionVoiceState::idle);
        co_return;
    }
    // Used only when endMeetingNow builds a record from live segments; a normal stop takes its
    // times from the recording.
    m_startedAt = m_c.clock.now();
    setPhase(Phase::running);
    m_c.setTranscribingMeeting(true);
    showMeetingPill();
    m_c.voice.setState(CompanionVoiceState::idle);
    // This must follow the move to running, or the stop would merely be noted again. A stop asked
    // during the start line thus shows the pill and at once hides it.
    if (std::exchange(m_stopAfterStart, false))
        stopMeetingTranscription();
}

void MeetingTranscriptionFlow::showMeetingPill()
{
    const QPointer<MeetingTranscriptionFlow> self(this);
    // The pill may keep this callback longer than the flow lives, hence the guarded pointer.
    m_c.pill.show([self] {
        if (self)
            self->stopMeetingTranscription();
    });
    m_meetingNotchTimer = m_c.clock.repeat(pillRefreshInterval, this, [this] { refreshMeetingPillElapsed(); });
}

void MeetingTranscriptionFlow::refreshMeetingPillElapsed()
{
    if (m_phase == Phase::running)
        m_c.pill.setElapsed(m_c.transcriber.elapsed());
}

void MeetingTranscriptionFlow::stopMeetingTranscription()
{
    if (m_phase == Phase::starting) {
        m_stopAfterStart = true;
        return;
    }
    if (m_phase != Phase::running)
        return;
    m_c.cancelCurrentTurn();
    endRunningMeeting();
    // Left true from the last meeting, this would make endMeetingNow skip saving the current one.
    m_recordSaved = false;
    m_meetingTask = CancelToken::create();
    runDetached(runMeetingStop(m_meetingTask), this);
}

void MeetingTranscriptionFlow::endRunningMeeting()
{
    // The phase changes first, so a timer tick or pill press arriving from here on finds no
    // running meeting.
    setPhase(Phase::stopping);
    m_c.setTranscribingMeeting(false);
    m_meetingNotchTimer.cancel();
    m_c.pill.hide();
}

QCoro::Task<> MeetingTranscriptionFlow::runMeetingStop(CancelTokenPtr task)
{
    const QPointer<MeetingTranscriptionFlow> self(this);
    QCoro::Task<std::optional<YorbMeetingTranscriber::Recording>> stopping = m_c.transcriber.stop();
    std::optional<YorbMeetingTranscriber::Recording> recording = co_await stopping;
    // If cancelled, the recording is dropped on purpose: endMeetingNow has already saved what was
    // heard.
    if (!self || task->isCancelled())
        co_return;
    if (!recording) {
        QCoro::Task<> speaking = m_c.speak(nothingCaughtLine);
        co_await speaking;
        if (self && !task->isCancelled())
            setPhase(Phase::idle);
        co_return;
    }
    m_c.voice.setState(CompanionVoiceState::processing);
    QCoro::Task<QString> saving = summarizeAndSave(std::move(*recording), task);
    const QString line = co_await saving;
    if (!self || task->isCancelled())
        co_return;
    QCoro::Task<> speaking = m_c.speak(line);
    co_await speaking;
    if (!self || task->isCancelled())
        co_return;
    m_c.voice.setState(CompanionVoiceState::idle);
    setPhase(Phase::idle);
}

QCoro::Task<QString> MeetingTranscriptionFlow::summarizeAndSave(YorbMeetingTranscriber::Recording recording,
                                                                CancelTokenPtr task)
{
    const QPointer<MeetingTranscriptionFlow> self(this);
    // Should the meeting have to end meanwhile, this is what gets saved.
    m_recordingInFlight = recording;
    QCoro::Task<std::optional<QString>> reading = m_c.accessToken();
    const std::optional<QString> token = co_await reading;
    if (!self || task->isCancelled())
        co_return QString();
    // Without a token no summary is asked for, but the transcript is still kept.
    if (!token) {
        saveFallbackRecord(recording);
        co_return savedLine;
    }
    QString transcript = transcriptText(recording.segments);
    // size() counts UTF-16 units, never fewer than the characters, so the costlier count runs only
    // for long text. With 160,000 units but 140,000 characters nothing is cut; 200,000 characters
    // are cut to the first 150,000.
    if (transcript.size() > summaryTranscriptLimit && GraphemeText::count(transcript) > summaryTranscriptLimit) {
        log(QStringLiteral("meeting transcript cut to %1 characters for the summary (of %2)")
                .arg(summaryTranscriptLimit)
                .arg(GraphemeText::count(transcript)));
        transcript = GraphemeText::left(transcript, summaryTranscriptLimit);
    }
    QCoro::Task<Result<MeetingSummaryReply>> summarizing = m_c.summarize(transcript, token, task);
    const Result<MeetingSummaryReply> reply = co_await summarizing;
    if (!self || task->isCancelled())
        co_return QString();
    // Failed and cancelled replies both end here, and the full transcript is saved without summary
    // or action items.
    if (!reply.isSuccess()) {
        log(QStringLiteral("meeting summary failed: ")
            + (reply.isCancelled() ? QStringLiteral("cancelled") : reply.error().description));
        saveFallbackRecord(recording);
        co_return savedLine;
    }
    const MeetingSummaryReply& summary = reply.value();
    QList<MeetingActionItem> items;
    for (const QString& text : summary.actionItems)
        items.append(MeetingActionItem{QUuid::createUuid(), text, false});
    saveRecord(SavedMeeting{QUuid::createUuid(), summary.title, summary.summary, items, recording.startedAt,
                            recording.endedAt, recording.segments});
    // Five facts leave the first three, two leave both. They are added after the record is saved.
    for (const QString& fact : summary.rememberFacts.mid(0, rememberedFactLimit))
        m_c.memory.add(fact, std::nullopt);
    co_return summary.summary.isEmpty() ? savedLine : gistLine + summary.summary;
}

void MeetingTranscriptionFlow::saveFallbackRecord(const YorbMeetingTranscriber::Recording& recording)
{
    // The parts are copied before saveRecord runs, because endMeetingNow passes a reference into
    // m_recordingInFlight, which saveRecord resets.
    saveRecord(SavedMeeting{QUuid::createUuid(), fallbackTitle, QString(), QList<MeetingActionItem>(),
                            recording.startedAt, recording.endedAt, recording.segments});
}

void MeetingTranscriptionFlow::saveRecord(SavedMeeting meeting)
{
    // Both marks are set before the store is called, so an endMeetingNow reached from there finds
    // nothing left to save.
    m_recordingInFlight.reset();
    m_recordSaved = true;
    m_c.saveMeeting(meeting);
}

void MeetingTranscriptionFlow::endMeetingNow()
{
    switch (m_phase) {
    case Phase::idle:
        return;
    case Phase::starting:
        // The cancel reaches the transcriber's start, which then records nothing.
        break;
    // The segments are saved before the stop is launched, as nothing here waits for it. The
    // detached lambda takes the transcriber as a parameter, which lives in the coroutine; a
    // capture would die with the temporary lambda.
    case Phase::running: {
        endRunningMeeting();
        const QList<MeetingSegment> heard = m_c.transcriber.segments();
        if (!heard.isEmpty())
            saveFallbackRecord({heard, m_startedAt, m_c.clock.now()});
        // The next meeting's start waits for this stop to finish the recognizers.
        runDetached([](Transcriber transcriber) -> QCoro::Task<> { co_await transcriber.stop(); }(m_c.transcriber),
                    this);
        break;
    }
    case Phase::stopping:
        // With a summary under way the complete recording is saved; while the transcriber is still
        // stopping, the segments so far. Once the record is stored, only the closing line is left
        // to drop.
        if (m_recordingInFlight) {
            saveFallbackRecord(*m_recordingInFlight);
        } else if (!m_recordSaved) {
            const QList<MeetingSegment> heard = m_c.transcriber.segments();
            if (!heard.isEmpty())
                saveFallbackRecord({heard, m_startedAt, m_c.clock.now()});
        }
        break;
    }
    if (m_meetingTask)
        m_meetingTask->cancel();
    m_meetingTask.reset();
    m_stopAfterStart = false;
    // The cancelled coroutines return without touching the phase, so it has to be reset here.
    setPhase(Phase::idle);
}

QString MeetingTranscriptionFlow::transcriptText(const QList<MeetingSegment>& segments)
{
    QStringList lines;
    lines.reserve(segments.size());
    // Any speaker but others counts as "You", and an empty list gives an empty string.
    for (const MeetingSegment& segment : segments)
        lines.append((segment.speaker == MeetingSpeaker::others ? QStringLiteral("Others: ") : QStringLiteral("You: "))
                     + segment.text);
    return lines.join(QLatin1Char('\n'));
}

void MeetingTranscriptionFlow::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    // The field is set before the signal, so listeners calling phase() see the new value.
    m_phase = phase;
    emit phaseChanged();
}

void MeetingTranscriptionFlow::log(const QString& line) const
{
    m_c.log.log(YorbDebugLog::Category::info, line);
}

} // namespace kolvi
