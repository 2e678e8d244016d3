/*
 * Builds the objects that carry out a companion's turns and hands them their collaborators.
 * build() takes the manager's core once and then makes one part after another, since later parts
 * hold references to earlier ones. What a part needs from the manager itself, such as a setting or
 * a panel, mostly comes as a closure that asks the manager when called, because the manager has
 * not received its parts yet while this runs. The parts hold plain references, so they must not
 * outlive the manager, its core objects or the shared stores.
 */
#include "app/CompanionPartsWiring.h"

#include "agent/AgentTaskStore.h"
#include "agent/YorbAgentManager.h"
#include "companion/meetings/MeetingRecording.h"
#include "companion/meetings/MeetingTranscriptionFlow.h"
#include "companion/pointing/PointerTour.h"
#include "companion/pointing/UserStepGuide.h"
#include "companion/prompts/CompanionPromptBuilder.h"
#include "companion/prompts/MemoryTags.h"
#include "companion/services/CompanionClients.h"
#include "companion/state/DictationFollower.h"
#include "companion/turn/AgentCardStack.h"
#include "companion/turn/RegionFocusQuestion.h"
#include "companion/turn/ReplyHandling.h"
#include "companion/turn/ScreenCaptureRace.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/SpokenWalkthroughs.h"
#include "companion/turn/TourFollowUp.h"
#include "companion/turn/TranscriptDispatcher.h"
#include "companion/turn/TurnAssembly.h"
#include "companion/turn/TurnErrorHandling.h"
#include "core/AuthManager.h"
#include "knowledge/KnowledgeStores.h"
#include "llm/ClaudeAPI.h"
#include "meetings/YorbMeetingStore.h"
#include "platform/geometry/GlobalCoordinates.h"
#include "platform/x11/GlobalClickMonitor.h"
#include "speech/output/ElevenLabsTTSClient.h"
#include "tools/framework/AgentToolExecuting.h"

#include <QPointer>

namespace kolvi {

namespace {

using Core = CompanionManager::Core;

// One streamed text turn of the shared model client, with the model the last turn set.
TurnAssembly::TextTurn textTurn(CompanionClients& clients)
{
    // The model client is looked up on each call rather than captured. The callback for partial
    // text does nothing: callers work only with what the returned task yields.
    return [&clients](QList<LabeledImage> images, QString systemPrompt, QList<ConversationTurn> history,
                      QString userText, std::optional<QString> token, CancelTokenPtr cancel) {
        return clients.claudeAPI().streamResponse(
            std::move(images), std::move(systemPrompt), std::move(history), std::move(userText), std::move(token),
            [](const QString&) {}, std::move(cancel));
    };
}

std::function<QCoro::Task<std::optional<QString>>()> accessToken(AuthManager& auth)
{
    // The token is asked for anew on each call, so a part does not hold on to one that has since
    // been replaced.
    return [&auth] { return auth.accessToken(); };
}

// The answer of a typed request is written, not spoken, when the user asked for that.
std::function<bool()> answersInText(CompanionManager& companion)
{
    // Both conditions are read at the moment of the call. With the setting on, a typed turn gives
    // true and a spoken one false; with it off, both give false.
    return [&companion] { return companion.currentTurnCameFromTyping() && companion.isTypedReplyInTextEnabled(); };
}

// Speaks one line and finishes when its playback has ended. Both parameters are taken by value so
// that they live in the coroutine while it is suspended. The companion must exist at the call, but
// may be destroyed while speak() is awaited.
QCoro::Task<> speakScriptedLine(QPointer<CompanionManager> companion, QString line)
{
    QCoro::Task<Result<>> speaking = companion->elevenLabsTTSClient().speak(std::move(line));
    const Result<> spoken = co_await speaking;
    // The companion is checked here because it may have gone during the wait. A line that could
    // not be spoken has no playback to wait for.
    if (!companion || !spoken.isSuccess())
        co_return;
    // Nothing touches the companion after this second wait, so no further check follows it.
    QCoro::Task<> playing = companion->elevenLabsTTSClient().waitForPlaybackEnd();
    co_await playing;
}

std::unique_ptr<SpeechOutput> speechOutput(CompanionManager& companion, const Core& core)
{
    return std::make_unique<SpeechOutput>(SpeechOutput::Collaborators{
        .clock = core.clock,
        .log = core.log,
        .speech = core.speechPlayback,
        .systemVoice = core.systemVoice,
        .requestAcknowledgment =
            [&clients = core.clients](QString transcript, QList<ConversationTurn> history, std::optional<QString> token,
                                      CancelTokenPtr cancel) {
                return clients.acknowledgmentAPI().generateAcknowledgment(std::move(transcript), std::move(history),
                                                                          std::move(token), std::move(cancel));
            },
        .context = core.context,
        .answersInText = answersInText(companion),
        .voice = core.voice,
    });
}

std::unique_ptr<TurnAssembly> turnAssembly(CompanionManager& companion, const Core& core, const CompanionParts& parts)
{
    // Screens are captured with atPointSize off and at the size limit of ScreenCaptureRace; the
    // turn decides only between all screens and the cursor's.
    return std::make_unique<TurnAssembly>(TurnAssembly::Collaborators{
        .clock = core.clock,
        .log = core.log,
        .console = core.console,
        .captureScreens = [&capture = core.captureScreens](
                              bool allScreens) { return capture(false, ScreenCaptureRace::maxDimension, allScreens); },
        .accessToken = accessToken(core.auth),
        .voice = core.voice,
        .turn = core.turns,
        .setToolScreenshotScale =
            [&clients = core.clients](double scaleX, double scaleY) {
                // There may be no tool executor at this moment; the scale is then dropped, not
                // kept for one that is set later.
                if (AgentToolExecuting* executor = clients.agentManager().loopServices().toolExecutor)
                    executor->setLastScreenshotScale(scaleX, scaleY);
            },
        .prompts = *parts.promptBuilder,
        .isRoastModeEnabled = [&companion] { return companion.isRoastModeEnabled(); },
        .meetings = *parts.meetingFlow,
        .context = core.context,
        .taskStore = core.taskStore,
        .setModel = [&clients = core.clients](const QString& model) { clients.claudeAPI().setModel(model); },
        .agent = core.agent,
        .streamResponse = textTurn(core.clients),
        .speech = *parts.speechOutput,
    });
}

std::unique_ptr<ReplyHandling> replyHandling(CompanionManager& companion, const Core& core, const CompanionParts& parts,
                                             const CompanionPartInputs& in)
{
    // The typed panel and the agent cards are reached through the companion at call time. The card
    // stack is built later in build(), so it could not be passed in here.
    return std::make_unique<ReplyHandling>(ReplyHandling::Collaborators{
        .clock = core.clock,
        .log = core.log,
        .console = core.console,
        .analytics = core.analytics,
        .speech = *parts.speechOutput,
        .speechPlayback = core.speechPlayback,
        .paste = core.paste,
        .taskStore = core.taskStore,
        .context = core.context,
        .applyMemoryTags =
            [&toasts = *in.toasts, knowledge = *in.knowledge](const QString& reply,
                                                              const std::optional<QString>& bundleIdentifier) {
                // The stores are copied into the closure and the toasts are bound to the object
                // itself, so neither depends on the inputs struct, which is gone once build() has
                // returned.
                MemoryTags::applyMemoryTags(reply, bundleIdentifier, knowledge, toasts);
            },
        .randomPasteConfirmation = &ReplyHandling::randomPasteConfirmation,
        .answersInText = answersInText(companion),
        .typedPanel = [&companion]() -> TypedRequestPanel& { return companion.textInputPanelController(); },
        .voice = core.voice,
        .turn = core.turns,
        .pointing = companion,
        .setImprovedText =
            [&companion](std::optional<QString> text) {
                // The order matters: the first call leaves the text intact and the second gives it
                // away. Both are set because a key press continues the last text only while there
                // is a current one, as keyChords() shows.
                companion.setCurrentImprovedText(text);
                companion.setLastImprovedText(std::move(text));
            },
        .panel = core.panel,
        .agent = core.agent,
        .hasAgentCard =
            [&companion](const QUuid& taskID) { return companion.agentCards().controller(taskID) != nullptr; },
        .presentAgentCard = [&companion](const AgentTaskResult& result) { companion.presentAgentCard(result); },
    });
}

std::unique_ptr<TurnErrorHandling> turnErrors(const Core& core, const CompanionParts& parts)
{
    // The closure captures the SpeechOutput object and not the unique_ptr that owns it, so it
    // stays valid when the parts are moved to the manager.
    return std::make_unique<TurnErrorHandling>(TurnErrorHandling::Collaborators{
        .log = core.log,
        .analytics = core.analytics,
        .console = core.console,
        .silenceTurnSpeech = [&speech = *parts.speechOutput] { speech.cancelTurnSpeech(); },
        .agent = core.agent,
        .voice = core.voice,
        .turn = core.turns,
    });
}

std::unique_ptr<TourFollowUp> tourFollowUp(CompanionManager& companion, const Core& core, const CompanionParts& parts)
{
    // Unlike turnAssembly(), this takes all screens each time and leaves the size limit to the
    // follow-up.
    return std::make_unique<TourFollowUp>(TourFollowUp::Collaborators{
        .clock = core.clock,
        .log = core.log,
        .accessToken = accessToken(core.auth),
        .captureScreens = [&capture =
                               core.captureScreens](int maxDimension) { return capture(false, maxDimension, true); },
        .streamResponse = textTurn(core.clients),
        .context = core.context,
        .pointing = companion,
        .speech = core.speechPlayback,
        .speechOutput = *parts.speechOutput,
        .turn = core.turns,
        .voice = core.voice,
    });
}

// Takes the inputs as non-const because the pointer location function and the click monitor are
// moved out of them; parts built later must not read either.
std::unique_ptr<UserStepGuide> userSteps(CompanionManager& companion, const Core& core, CompanionPartInputs& in)
{
    return std::make_unique<UserStepGuide>(
        UserStepGuide::Collaborators{
            .clock = core.clock,
            .log = core.log,
            .pointer = core.pointerTour,
            .annotations = core.annotations,
            .watchdog = core.watchdog,
            .pointerLocation = std::move(in.pointerLocation),
            .screenFrames = &GlobalCoordinates::screenFrames,
            .context = core.context,
            .agent = core.agent,
            .voice = core.voice,
            .pointing = companion,
        },
        std::move(in.userStepMonitor));
}

std::unique_ptr<MeetingFlow> meetingFlow(CompanionManager& companion, const Core& core, const CompanionPartInputs& in)
{
    MeetingRecording& recording = core.meetingRecording;
    // Support is checked again when the companion starts running, not when it stops, so the
    // connection has to be in place before the first start. The recording is its context object,
    // so the link ends when either side is destroyed.
    QObject::connect(&companion, &CompanionManager::isRunningChanged, &recording, [&companion, &recording] {
        if (companion.isRunning())
            recording.refreshSupport();
    });
    // The spoken line gets the companion as a QPointer, which turns null when the companion is
    // destroyed during the wait; the other closures here hold plain references.
    return std::make_unique<MeetingTranscriptionFlow>(MeetingTranscriptionFlow::Collaborators{
        .clock = core.clock,
        .log = core.log,
        .transcriber = recording.transcriber(),
        .pill = MeetingRecording::pill(),
        .isSupported = recording.isSupported(),
        .speak = [companion =
                      QPointer(&companion)](QString line) { return speakScriptedLine(companion, std::move(line)); },
        .voice = core.voice,
        .setTranscribingMeeting = [&companion](bool transcribing) { companion.setTranscribingMeeting(transcribing); },
        .cancelCurrentTurn = [&turns = core.turns] { turns.cancelCurrentTurn(); },
        .accessToken = accessToken(core.auth),
        .summarize =
            [&clients = core.clients](QString transcript, std::optional<QString> token, CancelTokenPtr cancel) {
                return clients.claudeAPI().summarizeMeeting(std::move(transcript), std::move(token), std::move(cancel));
            },
        .saveMeeting = [&meetings = *in.meetingStore](const SavedMeeting& meeting) { meetings.add(meeting); },
        .memory = in.knowledge->memory,
    });
}

std::unique_ptr<SpokenPresentations> walkthroughs(const Core& core, const CompanionParts& parts,
                                                  const CompanionPartInputs& in)
{
    // Speaking passes on the caller's cancel token and returns the client's task as it is; unlike
    // speakScriptedLine(), it does not wait for the playback to end.
    return std::make_unique<SpokenWalkthroughs>(SpokenWalkthroughs::Collaborators{
        .clock = core.clock,
        .turn = core.turns,
        .speak =
            [&clients = core.clients](const QString& text, CancelTokenPtr cancel) {
                return clients.elevenLabsTTSClient().speak(text, std::move(cancel));
            },
        .speechOutput = *parts.speechOutput,
        .voice = core.voice,
        .panel = core.panel,
        .keyboardHint = *in.keyboardHint,
        .capabilitiesShowcase = *in.capabilitiesShowcase,
    });
}

std::unique_ptr<KeyChordHandler> keyChords(CompanionManager& companion, const Core& core, const CompanionParts& parts,
                                           const CompanionPartInputs& in)
{
    // improvedTextToContinue uses the current text only as a switch and returns the last one: with
    // no current text and a last text of "A" it gives nothing, with both set to "A" it gives "A".
    // The sound function is copied, not moved, because the agent cards and the region question
    // need it too.
    return std::make_unique<KeyChordHandler>(KeyChordHandler::Collaborators{
        .clock = core.clock,
        .console = core.console,
        .analytics = core.analytics,
        .dictation = core.dictation,
        .snapshot = core.snapshot,
        .playSound = in.playChordSound,
        .onboarding = core.onboarding,
        .improvedTextToContinue =
            [&companion] { return companion.currentImprovedText() ? companion.lastImprovedText() : std::nullopt; },
        .showOverlayForPress = [&overlay = core.overlay] { overlay.showForPress(); },
        .panel = core.panel,
        .agent = core.agent,
        .turn = core.turns,
        .pointing = companion,
        .setLastTranscript = [&companion](const QString& text) { companion.setLastTranscript(text); },
        .assembly = *parts.turnAssembly,
        .dispatcher = *parts.transcriptDispatcher,
    });
}

std::unique_ptr<TranscriptDispatcher> transcriptDispatcher(CompanionManager& companion, const Core& core,
                                                           const CompanionParts& parts)
{
    // The meeting state and the typed reply setting are closures rather than values, so a change
    // made after the wiring is still seen.
    return std::make_unique<TranscriptDispatcher>(TranscriptDispatcher::Collaborators{
        .snapshot = core.snapshot,
        .meetings = *parts.meetingFlow,
        .analytics = core.analytics,
        .log = core.log,
        .textInputPanel = [&companion]() -> TypedRequestPanel& { return companion.textInputPanelController(); },
        .agent = core.agent,
        .voice = core.voice,
        .turn = core.turns,
        .presentations = *parts.presentations,
        .isTranscribingMeeting = [&companion] { return companion.isTranscribingMeeting(); },
        .context = core.context,
        .isTypedReplyInTextEnabled = [&companion] { return companion.isTypedReplyInTextEnabled(); },
    });
}

std::unique_ptr<AgentCardStack> agentCards(CompanionManager& companion, const Core& core, CompanionPartInputs& in)
{
    // Moved out of the inputs, so this can run only once for a given set of them.
    AgentResultPanelController::Desktop desktop = std::move(in.agentCardDesktop);
    // A clock brought by the caller is kept; otherwise the cards run on the same clock as the
    // other parts.
    if (!desktop.clock)
        desktop.clock = &core.clock;
    // A follow-up passes its task ID to handleTranscript(), while the region question below passes
    // std::nullopt.
    return std::make_unique<AgentCardStack>(AgentCardStack::Collaborators{
        .voice = core.voice,
        .dictation = core.dictation,
        .desktop = std::move(desktop),
        .playSound = in.playChordSound,
        .handleFollowUp = [&companion](const QString& text,
                                       const QUuid& taskID) { companion.handleTranscript(text, taskID, false, false); },
        .panel = core.panel,
    });
}

std::unique_ptr<RegionFocusQuestion> regionFocus(CompanionManager& companion, const Core& core,
                                                 const CompanionPartInputs& in)
{
    // The question reaches the companion as an ordinary request, with no task ID and both flags
    // false, just as text from the home pages does.
    return std::make_unique<RegionFocusQuestion>(RegionFocusQuestion::Collaborators{
        .dictation = core.dictation,
        .toasts = *in.toasts,
        .playSound = in.playChordSound,
        .snapshot = core.snapshot,
        .context = core.context,
        .setLastTranscript = [&companion](const QString& text) { companion.setLastTranscript(text); },
        .handleTranscript =
            [&companion](const QString& text) { companion.handleTranscript(text, std::nullopt, false, false); },
    });
}

std::unique_ptr<DictationFollower> dictationFollower(const Core& core)
{
    // Both closures go to the turns object when called, so the follower also sees turns that begin
    // after the wiring.
    return std::make_unique<DictationFollower>(DictationFollower::Collaborators{
        .dictation = core.dictation,
        .voice = core.voice,
        .isTurnRunning = [&turns = core.turns] { return turns.isTurnRunning(); },
        .scheduleTransientOverlayHide = [&turns = core.turns] { turns.scheduleTransientOverlayHide(); },
    });
}

} // namespace

namespace CompanionPartsWiring {

// Makes the parts in the order of their dependencies. The toasts and the knowledge stores in the
// inputs must be set, since they are dereferenced in any case; the meeting flow and the
// presentations may be empty. The companion has to be constructed, but receives its parts only
// from the result.
CompanionParts build(CompanionManager& companion, CompanionPartInputs in)
{
    const Core core = companion.core();
    CompanionParts parts;
    // Depends on the core alone, so its place in the order is free.
    parts.dictationFollower = dictationFollower(core);
    parts.promptBuilder = std::make_unique<CompanionPromptBuilder>(*in.knowledge, core.log);
    parts.speechOutput = speechOutput(companion, core);
    // A flow given by the caller is used as it is and gets no support check on start from here.
    // Only the default one needs the meeting store.
    parts.meetingFlow = in.meetingFlow ? std::move(in.meetingFlow) : meetingFlow(companion, core, in);
    // The default needs the speech output made above, and it alone reads the keyboard hint and the
    // showcase from the inputs.
    parts.presentations = in.presentations ? std::move(in.presentations) : walkthroughs(core, parts, in);
    // Dereferences the prompt builder, the meeting flow and the speech output, so it cannot move
    // above any of them.
    parts.turnAssembly = turnAssembly(companion, core, parts);
    // This part and the next two take only the speech output from the earlier parts and do not
    // refer to each other, so they can change places among themselves.
    parts.replyHandling = replyHandling(companion, core, parts, in);
    parts.turnErrors = turnErrors(core, parts);
    parts.tourFollowUp = tourFollowUp(companion, core, parts);
    parts.userSteps = userSteps(companion, core, in);
    // Needs the meeting flow and the presentations, and must itself come before the key chords,
    // which hold it together with the turn assembly.
    parts.transcriptDispatcher = transcriptDispatcher(companion, core, parts);
    parts.keyChords = keyChords(companion, core, parts, in);
    parts.agentCards = agentCards(companion, core, in);
    parts.regionFocus = regionFocus(companion, core, in);
    return parts;
}

} // namespace CompanionPartsWiring

} // namespace kolvi
