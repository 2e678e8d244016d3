#include "companion/turn/TranscriptDispatcher.h"

#include "agent/AgentSession.h"
#include "companion/meetings/MeetingFlow.h"
#include "companion/prompts/RequestPhrases.h"
#include "companion/prompts/VoiceCommands.h"
#include "companion/state/VoiceState.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/turn/SpokenPresentations.h"
#include "companion/turn/TurnControl.h"
#include "core/YorbDebugLog.h"
#include "overlay/panels/TypedRequestPanel.h"
#include "platform/DetachedTask.h"
#include "platform/GraphemeText.h"
#include "platform/LogText.h"

namespace kolvi {

TranscriptDispatcher::TranscriptDispatcher(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

void TranscriptDispatcher::handleTranscript(const QString& transcript, std::optional<QUuid> agentTaskID,
                                            bool isDictation, bool cameFromTyping,
                                            std::shared_ptr<PreparedScreenCapture> releaseScreens)
{
    // The context of the press is read off the GUI thread; a request that arrives before the read
    // has ended waits for it rather than going on without it.
    if (m_collaborators.snapshot.isReading()) {
        connect(
            &m_collaborators.snapshot, &PressTimeSnapshot::readingFinished, this,
            [this, transcript, agentTaskID, isDictation, cameFromTyping, releaseScreens] {
                handleTranscript(transcript, agentTaskID, isDictation, cameFromTyping, releaseScreens);
            },
            Qt::SingleShotConnection);
        return;
    }
    m_currentTurnCameFromTyping = cameFromTyping;
    // The agent that waits for a step gets the words, even none; its turn goes on. Dictated text
    // belongs in the focused field, never to the step.
    if (!isDictation && m_collaborators.agent.isAwaitingUserStep()) {
        route(QStringLiteral("walkthrough step resume: ")
              + LogText::quoted(GraphemeText::left(transcript, loggedTextLength)));
        resumeUserStepWithSpeech(transcript);
        return;
    }
    dispatch(transcript, agentTaskID, isDictation, std::move(releaseScreens));
}

// A request that starts no turn, or one about a circled region, drops the screens of its release.
void TranscriptDispatcher::dispatch(const QString& transcript, std::optional<QUuid> agentTaskID, bool isDictation,
                                    std::shared_ptr<PreparedScreenCapture> releaseScreens)
{
    m_collaborators.log.beginInteraction(transcript);
    m_collaborators.turn.silenceCompanion();
    PressTimeSnapshot::Context context = m_collaborators.snapshot.take();
    if (transcript.trimmed().isEmpty()) {
        route(QStringLiteral("empty transcript — capture state cleared, no turn sent"));
        m_collaborators.voice.setState(CompanionVoiceState::idle);
        m_collaborators.turn.scheduleTransientOverlayHide();
        return;
    }
    // Commands are for plain requests: not dictation, not a card's follow-up, nothing selected
    // and no text field in focus. Any other request ends a meeting offer.
    const bool isPlainRequest = !isDictation && !agentTaskID && !context.selectedText
        && !(context.focusedFieldInfo && context.focusedFieldInfo->isTextInput);
    if (!isPlainRequest)
        m_collaborators.context.takeMeetingOffer();
    else if (answerVoiceCommand(transcript))
        return;
    // A circled region is what the question is about: a selection is dropped for it.
    std::optional<QByteArray> regionCrop = m_collaborators.context.takeRegionCrop();
    if (regionCrop) {
        context.selectedText.reset();
        releaseScreens.reset();
    }
    m_collaborators.turn.armVoiceStateWatchdog();
    m_collaborators.turn.startTurn(TurnRequest{
        .transcript = transcript,
        .traits = RequestPhrases::traitsOf(transcript),
        .isDictation = isDictation,
        .isFollowUpImprovement = context.isFollowUpImprovement,
        .cameFromTyping = m_currentTurnCameFromTyping,
        .selectedText = std::move(context.selectedText),
        .frontApplication = std::move(context.frontApplication),
        .focusedFieldInfo = std::move(context.focusedFieldInfo),
        .regionCrop = std::move(regionCrop),
        .agentTaskID = agentTaskID,
        .releaseScreens = std::move(releaseScreens),
    });
}

bool TranscriptDispatcher::answerVoiceCommand(const QString& transcript)
{
    const std::optional<VoiceCommands::Command> command =
        VoiceCommands::recognise(transcript, m_collaborators.isTranscribingMeeting(),
                                 [this] { return m_collaborators.context.takeMeetingOffer(); });
    if (!command)
        return false;
    switch (*command) {
    case VoiceCommands::Command::keysWalkthrough:
        m_collaborators.presentations.startKeyboardShortcutWalkthrough();
        break;
    case VoiceCommands::Command::capabilitiesIntro:
        m_collaborators.presentations.startCapabilitiesIntro();
        break;
    case VoiceCommands::Command::stopMeeting:
        // Where meetings can't be transcribed none runs to stop: the words are dropped.
        if (m_collaborators.meetings.isSupported())
            m_collaborators.meetings.stopMeetingTranscription();
        break;
    case VoiceCommands::Command::startMeeting:
        startMeeting();
        break;
    }
    return true;
}

void TranscriptDispatcher::startMeeting()
{
    MeetingFlow& meetings = m_collaborators.meetings;
    if (meetings.isSupported())
        meetings.startMeetingTranscription();
    else
        runDetached(meetings.announceMeetingUnsupported(), this);
}

void TranscriptDispatcher::submitTypedRequest(const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return;
    m_collaborators.analytics.send(QStringLiteral("user_message_sent"),
                                   {{QStringLiteral("character_count"), qlonglong(GraphemeText::count(typed))}});
    if (m_collaborators.agent.isAwaitingUserStep()) {
        route(QStringLiteral("typed walkthrough answer: ")
              + LogText::quoted(GraphemeText::left(typed, loggedTextLength)));
        resumeUserStepWithSpeech(typed);
        return;
    }
    route(QStringLiteral("typed request: ") + LogText::quoted(GraphemeText::left(typed, loggedTextLength))
          + QStringLiteral(" (textReply=") + LogText::flag(m_collaborators.isTypedReplyInTextEnabled())
          + QLatin1Char(')'));
    handleTranscript(typed, std::nullopt, false, true);
}

void TranscriptDispatcher::toggleTextInputPanel()
{
    // The panel does not take the front, so the application the user works in stays the one a
    // typed request is about.
    m_collaborators.snapshot.captureFrontApplication();
    m_collaborators.log.log(YorbDebugLog::Category::info,
                            QStringLiteral("text input panel toggle (state=")
                                + voiceStateName(m_collaborators.voice.state()) + QLatin1Char(')'));
    TypedRequestPanel& panel = m_collaborators.textInputPanel();
    if (panel.isVisible())
        panel.hide();
    else
        panel.show(false);
}

void TranscriptDispatcher::resumeUserStepWithSpeech(const QString& text)
{
    if (!m_collaborators.agent.isAwaitingUserStep())
        return;
    // The watchdog was paused while the step was awaited.
    m_collaborators.turn.armVoiceStateWatchdog();
    m_collaborators.voice.setState(CompanionVoiceState::processing);
    m_collaborators.agent.resumeUserStep(text);
}

void TranscriptDispatcher::route(const QString& line)
{
    m_collaborators.log.log(YorbDebugLog::Category::route, line);
}

} // namespace kolvi
