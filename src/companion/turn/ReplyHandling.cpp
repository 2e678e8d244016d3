/*
 * Carries out a model reply at the end of a turn: pastes it, offers it as improved text, or speaks
 * it while pointing and drawing on the screen. handleReply picks the path by the turn's mode. The
 * answer path records the exchange before any speech, waits for what the turn already said aloud,
 * speaks, saves the task and then puts the state to rest. After their waits the paths check for
 * cancellation, because a newer request may have taken over. m_currentAgentTaskID lives across
 * turns and decides whether a reply extends a task or makes a new one.
 */
#include "companion/turn/ReplyHandling.h"

#include "agent/AgentSession.h"
#include "agent/AgentTaskStore.h"
#include "companion/pointing/Pointing.h"
#include "companion/pointing/TagPlacement.h"
#include "companion/services/SpeechPlayback.h"
#include "companion/state/VoiceState.h"
#include "companion/system/ClipboardPaste.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/TurnControl.h"
#include "core/YorbDebugLog.h"
#include "overlay/panels/TypedRequestPanel.h"
#include "platform/GraphemeText.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

namespace kolvi {

namespace {

// The result points into the store's own list, so don't hold it across a change of the store. Null
// means the store has no such task.
const SavedAgentTask* findTask(const AgentTaskStore& store, const QUuid& taskID)
{
    const QList<SavedAgentTask>& tasks = store.tasks();
    const auto found =
        std::find_if(tasks.begin(), tasks.end(), [&](const SavedAgentTask& task) { return task.id == taskID; });
    return found == tasks.end() ? nullptr : &*found;
}

QString labelOrMark(const RawPointingTag& tag)
{
    return tag.elementLabel.value_or(QStringLiteral("?"));
}

} // namespace

ReplyHandling::ReplyHandling(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{
}

ReplyHandling::~ReplyHandling() = default;

std::optional<QString> ReplyHandling::randomPasteConfirmation()
{
    // An empty list has no index to draw. bounded(n) gives 0 to n-1, so three lines yield index 0,
    // 1 or 2.
    if (pasteConfirmationLines.isEmpty())
        return std::nullopt;
    return pasteConfirmationLines.at(QRandomGenerator::global()->bounded(pasteConfirmationLines.size()));
}

// Each step reads the text the one before has left: pointing tags first, then annotation tags,
// then the split into spoken and written. raw is kept whole beside the results, for the log.
ReplyHandling::Reply ReplyHandling::parse(const QString& raw)
{
    // Memory tags are still in the text the POINT parser reads; the spoken-text cut removes them.
    const ReplyTagParser::PointingTags pointing = ReplyTagParser::parsePointingTags(raw);
    const ReplyTagParser::AnnotationTags annotations = ReplyTagParser::parseAnnotationTags(pointing.text);
    return {raw, pointing.tags, annotations.tags, ReplyTagParser::splitSpokenAndWritten(annotations.text)};
}

QCoro::Task<> ReplyHandling::handleReply(TurnOutcome outcome, CancelTokenPtr cancel)
{
    // A failed reply ends here, so the three paths below may read outcome.reply.value() without a
    // check of their own.
    if (cancel->isCancelled() || !outcome.reply.isSuccess())
        co_return;
    // A copy, because the agent branch moves outcome away in the same call that parses the text.
    const QString raw = outcome.reply.value();
    // Dictation pastes its reply tags and all, so a memory tag in it is text and not an
    // instruction.
    if (!outcome.request.isDictation)
        m_c.applyMemoryTags(raw, outcome.request.frontBundleIdentifier());
    // The branch is the mode the turn asked the model in, so it always matches the reply.
    switch (outcome.mode) {
    case TurnMode::dictation: {
        QCoro::Task<> dictating = dictate(std::move(outcome), std::move(cancel));
        co_await dictating;
        break;
    }
    case TurnMode::textImprovement: {
        QCoro::Task<> improving = improve(std::move(outcome), std::move(cancel));
        co_await improving;
        break;
    }
    case TurnMode::agentLoop: {
        QCoro::Task<> answering = answer(std::move(outcome), parse(raw), std::move(cancel));
        co_await answering;
        break;
    }
    }
}

// Success means that the reply is on the panel or that the speech service took it, not that it has
// been heard: callers wait for the playback themselves.
QCoro::Task<Result<>> ReplyHandling::speakReply(QString text, CancelTokenPtr cancel)
{
    if (m_c.answersInText()) {
        m_c.log.log(YorbDebugLog::Category::route, typedReplyRouteLine);
        TypedRequestPanel& panel = m_c.typedPanel();
        panel.setReplyText(text);
        // The panel comes forward even while the companion is busy.
        panel.show(true);
        co_return Result<>::success();
    }
    QCoro::Task<Result<>> speaking = m_c.speechPlayback.speak(std::move(text), std::move(cancel));
    const Result<> spoken = co_await speaking;
    co_return spoken;
}

QCoro::Task<> ReplyHandling::dictate(TurnOutcome outcome, CancelTokenPtr cancel)
{
    const QString raw = outcome.reply.value();
    const std::optional<FrontApplication>& front = outcome.request.frontApplication;
    m_c.console(QStringLiteral("⌨️ Dictation: Claude response = \"") + raw.left(dictationPreviewLength) + u'"');
    // Pasted as the model wrote it: tags and all, only the white space around it trimmed.
    const QString text = raw.trimmed();
    m_c.console(QStringLiteral("⌨️ Dictation: pasting to app=")
                + (front && !front->name.isEmpty() ? front->name : QStringLiteral("nil")));
    // An empty reply leaves the clipboard and the application in front as they were, but the turn
    // still has to end.
    if (text.isEmpty()) {
        m_c.turn.cancelVoiceStateWatchdog();
        comeToRest();
        co_return;
    }
    // Comes before the confirmation, so a voice that fails doesn't cost the user the text.
    paste(text, front);
    const QString confirmation = m_c.randomPasteConfirmation().value_or(pasteConfirmationFallback);
    QCoro::Task<std::optional<Result<>>> confirming =
        speakAndHearOut(m_c.speechPlayback.speak(confirmation, cancel), cancel);
    // A confirmation the service could not speak is simply not heard.
    const std::optional<Result<>> confirmed = co_await confirming;
    // No value means that the turn was cancelled or this object is gone, so no member may be
    // touched from here on.
    if (!confirmed)
        co_return;
    m_c.turn.cancelVoiceStateWatchdog();
    comeToRest();
}

void ReplyHandling::paste(const QString& text, const std::optional<FrontApplication>& front)
{
    // The clipboard keeps the text afterwards: the user may paste it again.
    m_c.paste.writeClipboard(text);
    if (front)
        m_c.paste.activate(*front);
    // The order matters: the keystroke pastes whatever the clipboard holds into whatever has the
    // focus. The delay gives the activated application time to come forward; without a front
    // application the keystroke goes to the one that has the focus then.
    m_pasteTask = m_c.clock.schedule(pasteDelay, this, [this] { m_c.paste.postPasteKeystroke(); });
}

QCoro::Task<> ReplyHandling::improve(TurnOutcome outcome, CancelTokenPtr cancel)
{
    const ReplyTagParser::ImprovedText improved = ReplyTagParser::parseImprovedText(outcome.reply.value());
    if (!improved.improvedText.isEmpty()) {
        m_c.paste.writeClipboard(improved.improvedText);
        m_c.setImprovedText(improved.improvedText);
        m_c.panel.showPanel();
        if (outcome.request.frontApplication)
            m_c.paste.activate(*outcome.request.frontApplication);
    } else {
        // Clears the improved text of an earlier turn, which would otherwise still be on offer
        // after a reply that brought none.
        m_c.setImprovedText(std::nullopt);
    }
    // Remembered before the speech, so the exchange stays in the history even when the speaking is
    // cancelled.
    m_c.context.rememberExchange({outcome.request.transcript, improved.spokenText, std::nullopt});
    if (!improved.spokenText.trimmed().isEmpty()) {
        QCoro::Task<std::optional<Result<>>> speaking =
            speakAndHearOut(speakReply(improved.spokenText, cancel), cancel);
        const std::optional<Result<>> spoken = co_await speaking;
        if (!spoken)
            co_return;
        // Goes on speaking after the companion is back at rest.
        if (!spoken->isSuccess())
            m_c.speech.speakWithSystemVoice(improved.spokenText);
    }
    comeToRest();
    m_c.turn.cancelVoiceStateWatchdog();
}

// Sets idle without looking at a cancel token. Callers must return before it when their turn was
// cancelled, or it would overwrite the state of the newer turn.
void ReplyHandling::comeToRest()
{
    m_c.voice.setState(CompanionVoiceState::idle);
    m_c.turn.scheduleTransientOverlayHide();
}

QCoro::Task<> ReplyHandling::answer(TurnOutcome outcome, Reply reply, CancelTokenPtr cancel)
{
    const QPointer<ReplyHandling> self(this);
    // Pointing and the record of the exchange come before the first wait, so they happen even when
    // the answer is cancelled before it is heard.
    pointAt(reply, outcome.keptScreens);
    // The marks are only placed here. They are published once the speech has started or when there
    // is nothing to say, so they appear with the words.
    const QList<ScreenAnnotation> annotations = prepareAnnotations(reply, outcome.keptScreens);
    const ConversationTurn exchange{outcome.request.transcript, reply.spoken, std::nullopt};
    recordExchange(outcome.request, exchange, reply.spoken);
    m_c.analytics.send(QStringLiteral("ai_response_received"),
                       {{QStringLiteral("character_count"), qlonglong(GraphemeText::count(reply.spoken))}});
    m_c.speech.noteFinalAnswer();
    m_c.voice.setDeepThinkingLabel(std::nullopt);

    // Lets an acknowledgment or preamble play out, so the answer doesn't talk over it.
    QCoro::Task<> earlySpeech = awaitEarlySpeech(cancel);
    co_await earlySpeech;
    if (!self)
        co_return;
    const QString answerText = reply.spoken.trimmed();
    const bool afterPreamble = m_c.speech.didSpeakAgentPreambleThisTurn();
    // If the preamble was "Opening the settings" and the answer is the same sentence, it is not
    // said twice. The match is exact apart from white space around the answer; one differing
    // character makes it a new answer that is spoken.
    const bool repeatsPreamble = afterPreamble && answerText == m_c.speech.agentPreambleSpokenText();
    if (cancel->isCancelled()) {
        // A newer request has the word: nothing of this answer is heard or drawn.
    } else if (answerText.isEmpty() || repeatsPreamble) {
        // Nothing (more) to say: the marks appear at once, even when no early speech was heard.
        publishAnnotations(annotations);
    } else {
        if (!afterPreamble)
            m_c.log.logSpeech(reply.raw, reply.spoken);
        QCoro::Task<> speaking = speakAnswer(reply.spoken, annotations, afterPreamble, cancel);
        co_await speaking;
        if (!self)
            co_return;
    }
    // Also after a failed or cancelled answer: the task is what the exchange did.
    keepSavedTask(outcome.request, exchange, reply.spoken);
    // Has to come last: it clears the mission text, which keepSavedTask reads to decide whether
    // there is a task to save.
    finishAgentTurn(cancel);
}

void ReplyHandling::pointAt(const Reply& reply, const QList<CompanionScreenCapture>& captures)
{
    const QList<PointingStep> stops = TagPlacement::tourStops(reply.pointingTags, captures, m_c.log);
    if (stops.isEmpty()) {
        m_c.console(QStringLiteral("🎯 Element pointing: no target"));
        return;
    }
    m_c.pointing.showOverlay();
    // Idle lasts until the answer is heard: speakAnswer sets responding once its speech has
    // started.
    m_c.voice.setState(CompanionVoiceState::idle);
    // The first tag as written names the target, even when it could not be placed.
    m_c.analytics.send(QStringLiteral("element_pointed"),
                       {{QStringLiteral("element_label"),
                         reply.pointingTags.first().elementLabel.value_or(QStringLiteral("unknown"))}});
    QStringList labels;
    for (const RawPointingTag& tag : reply.pointingTags)
        labels.append(labelOrMark(tag));
    // The number counts placed stops while the labels come from all tags, so they can differ: if
    // one of three tags could not be placed, the line says 2 step(s) and lists three labels, with
    // "?" for a tag that has none.
    m_c.console(QStringLiteral("🎯 Element pointing: %1 step(s) — ").arg(stops.size())
                + labels.join(QStringLiteral(" → ")));
    m_c.pointing.startPointingTour(stops);
}

QList<ScreenAnnotation> ReplyHandling::prepareAnnotations(const Reply& reply,
                                                          const QList<CompanionScreenCapture>& captures)
{
    QList<ScreenAnnotation> annotations = TagPlacement::screenAnnotations(reply.annotationTags, captures, m_c.log);
    if (!annotations.isEmpty()) {
        m_c.pointing.showOverlay();
        m_c.console(QStringLiteral("🟦 Screen annotations: %1").arg(annotations.size()));
    }
    return annotations;
}

void ReplyHandling::recordExchange(const TurnRequest& request, const ConversationTurn& exchange, const QString& spoken)
{
    // A follow-up of a saved task belongs to that task alone.
    if (request.agentTaskID) {
        // keepSavedTask relies on this append: for a task the store knows it only refreshes the
        // card and adds nothing.
        m_c.taskStore.appendTurn(*request.agentTaskID, exchange, spoken);
        return;
    }
    m_c.context.rememberExchange(exchange);
    m_c.console(QStringLiteral("🧠 Conversation history: %1 exchanges").arg(m_c.context.conversationHistory.size()));
}

// Takes the acknowledgment first and the preamble second, each in two steps: its task has to end,
// as the sound may not have begun before that, and then the sound itself is waited for. Both may
// have been spoken in one turn. A return doesn't tell whether the speech ended or the turn was
// cancelled, so the caller checks both the object and the token again.
QCoro::Task<> ReplyHandling::awaitEarlySpeech(CancelTokenPtr cancel)
{
    const QPointer<ReplyHandling> self(this);
    SpeechOutput& speech = m_c.speech;
    if (speech.didSpeakAcknowledgmentThisTurn()) {
        QCoro::Task<> acknowledged = speech.acknowledgmentEnded();
        co_await acknowledged;
        if (!self || cancel->isCancelled())
            co_return;
        QCoro::Task<> spoken = speech.waitForSpeechToFinish(cancel);
        co_await spoken;
        if (!self || cancel->isCancelled())
            co_return;
    }
    if (speech.didSpeakAgentPreambleThisTurn()) {
        QCoro::Task<> preambled = speech.preambleEnded();
        co_await preambled;
        if (!self || cancel->isCancelled())
            co_return;
        QCoro::Task<> spoken = speech.waitForSpeechToFinish(cancel);
        co_await spoken;
    }
}

QCoro::Task<> ReplyHandling::speakAnswer(QString spoken, QList<ScreenAnnotation> annotations, bool afterPreamble,
                                         CancelTokenPtr cancel)
{
    const QPointer<ReplyHandling> self(this);
    QCoro::Task<Result<>> speaking = speakReply(spoken, cancel);
    const Result<> result = co_await speaking;
    if (!self || cancel->isCancelled())
        co_return;
    if (result.isFailure()) {
        // Only an answer heard on its own reports the failure; after a preamble it just falls back.
        if (!afterPreamble) {
            m_c.analytics.send(QStringLiteral("tts_error"), {{QStringLiteral("error"), result.error().description}});
            m_c.console(QStringLiteral("⚠️ ElevenLabs TTS error — falling back to the system voice: ")
                        + result.error().description);
        }
        // Its marks stay unshown, and nothing waits for the system voice.
        m_c.speech.speakWithSystemVoice(spoken);
        co_return;
    }
    m_c.voice.setState(CompanionVoiceState::responding);
    publishAnnotations(annotations);
    // Keeps the turn open until the voice has finished; otherwise finishAgentTurn would set idle
    // in the middle of the answer.
    QCoro::Task<> playing = m_c.speech.waitForSpeechToFinish(cancel);
    co_await playing;
}

QCoro::Task<> ReplyHandling::hearToTheEnd(CancelTokenPtr cancel)
{
    m_c.voice.setState(CompanionVoiceState::responding);
    QCoro::Task<> playing = m_c.speech.waitForSpeechToFinish(cancel);
    co_await playing;
}

// Takes the speech as a task, so that dictation can pass in the plain voice and the improvement a
// reply that may be shown as text instead. There are three results: no value when the turn was
// cancelled or the object is gone, a failure for the caller to deal with, or success after the
// playback. The check is repeated after the playback because a new request can arrive while it
// lasts.
QCoro::Task<std::optional<Result<>>> ReplyHandling::speakAndHearOut(QCoro::Task<Result<>> speaking,
                                                                    CancelTokenPtr cancel)
{
    const QPointer<ReplyHandling> self(this);
    const Result<> spoken = co_await speaking;
    if (!self || cancel->isCancelled())
        co_return std::nullopt;
    if (spoken.isSuccess()) {
        QCoro::Task<> heard = hearToTheEnd(cancel);
        co_await heard;
        if (!self || cancel->isCancelled())
            co_return std::nullopt;
    }
    co_return spoken;
}

// An empty list makes no call, so it doesn't clear marks that are already set.
void ReplyHandling::publishAnnotations(const QList<ScreenAnnotation>& annotations)
{
    if (!annotations.isEmpty())
        m_c.pointing.setScreenAnnotations(annotations);
}

// Tries three cases in order: a follow-up to a task the store knows, a continuation of the current
// task, and a new task when there is a mission. A follow-up whose task the store no longer has
// falls through to the other two.
void ReplyHandling::keepSavedTask(const TurnRequest& request, const ConversationTurn& exchange, const QString& spoken)
{
    AgentTaskStore& store = m_c.taskStore;
    if (request.agentTaskID && findTask(store, *request.agentTaskID)) {
        // The exchange went to the task already, with the answer as its summary.
        m_currentAgentTaskID = request.agentTaskID;
        refreshCard(*request.agentTaskID);
        return;
    }
    const QString trimmed = spoken.trimmed();
    // An answer that is empty or only white space is saved with summaryFallback, so the task still
    // has a summary.
    const QString summary = trimmed.isEmpty() ? summaryFallback : trimmed;
    if (m_currentAgentTaskID && continuesCurrentTask(*m_currentAgentTaskID)) {
        store.appendTurn(*m_currentAgentTaskID, exchange, summary);
        refreshCard(*m_currentAgentTaskID);
        return;
    }
    // Without a mission nothing is saved, and m_currentAgentTaskID keeps its value, so a later
    // reply can still continue that task.
    const std::optional<QString> mission = m_c.agent.missionText();
    if (!mission || mission->isEmpty())
        return;
    // For a request that is no follow-up, recordExchange has already put this exchange into the
    // history, so the new task starts with it.
    m_currentAgentTaskID = store.recordTask(*mission, summary, m_c.context.conversationHistory).id;
}

// A task continues when the agent says so, however old it is, or when a mission is set and its
// last update is recent enough. A task gone from the store never continues, so keepSavedTask goes
// on to the mission check.
bool ReplyHandling::continuesCurrentTask(const QUuid& taskID) const
{
    const SavedAgentTask* task = findTask(m_c.taskStore, taskID);
    if (!task)
        return false;
    if (m_c.agent.taskContinuesPrevious())
        return true;
    const auto sinceUpdate = std::chrono::milliseconds(task->updatedAt.msecsTo(m_c.clock.now()));
    // The limit itself is excluded: with a window of ten minutes, an update 9:59 ago continues the
    // task and one exactly 10:00 ago does not. A negative age, after the clock was set back,
    // counts as recent.
    return m_c.agent.missionText().has_value() && sinceUpdate < agentTaskContinuationWindow;
}

void ReplyHandling::refreshCard(const QUuid& taskID)
{
    // New tasks get no card: cards appear when a task is opened, and later replies refresh them.
    if (!m_c.hasAgentCard(taskID))
        return;
    // Looked up after the append, so the card shows the summary just saved. The result gets a
    // fresh id each time; the task id is what finds the open card.
    if (const SavedAgentTask* task = findTask(m_c.taskStore, taskID))
        m_c.presentAgentCard({QUuid::createUuid(), task->id, task->title, task->summary});
}

void ReplyHandling::finishAgentTurn(const CancelTokenPtr& cancel)
{
    // A cancelled turn leaves the state, the mission and the watchdog to the request that replaced it.
    if (cancel->isCancelled())
        return;
    m_c.voice.setState(CompanionVoiceState::idle);
    // Cleared so that the reply of a later turn isn't saved under this mission.
    m_c.agent.setMissionText(std::nullopt);
    m_c.turn.scheduleTransientOverlayHide();
    m_c.log.endInteraction(QStringLiteral("done"));
    m_c.turn.cancelVoiceStateWatchdog();
}

} // namespace kolvi
