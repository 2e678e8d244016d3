/*
 * Carries a request to its outcome in one coroutine, run, which waits for up to three things: the
 * access token, the screenshots and the model's reply. TurnContext, the shared client's model and
 * the tools' scale are written only after run's last cancellation check, so a turn cancelled
 * earlier leaves them as they were. The mode chosen from the request then steers model, prompt and
 * history, and decides between the agent loop with its speech callbacks and a single streamed
 * reply. The object can go away during a wait, so resumed code checks a QPointer before it goes on
 * to use members.
 */
#include "companion/turn/TurnAssembly.h"

#include "agent/AgentSession.h"
#include "agent/AgentTaskStore.h"
#include "companion/meetings/MeetingFlow.h"
#include "companion/prompts/CompanionPromptTexts.h"
#include "companion/state/VoiceState.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/TurnControl.h"
#include "core/AuthTypes.h"
#include "core/YorbDebugLog.h"
#include "platform/LogText.h"

#include <QPointer>

#include <algorithm>

namespace kolvi {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString pointsPerPixel(int points, int pixels)
{
    // The cast comes before the division, so 1512 points over 3024 pixels gives "0.500"; dividing
    // the two ints would give 0.
    return QString::asprintf("%.3f", double(points) / pixels);
}

} // namespace

// The race takes its clock from m_c, as the parameter has been moved from by then. This relies on
// m_c being declared before m_captureRace, since members are initialised in the order of their
// declaration.
TurnAssembly::TurnAssembly(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
    , m_captureRace(m_c.clock)
{
}

void TurnAssembly::logRoute(const QString& line) const
{
    m_c.log.log(YorbDebugLog::Category::route, line);
}

QList<CompanionScreenCapture> TurnAssembly::keepScreens(const QList<CompanionScreenCapture>& screens,
                                                        const RequestTraits& traits)
{
    // An empty list leaves here unchanged too, so first() below has at least two entries to pick
    // from. With three screens and the second marked, the result holds the second alone.
    if (screens.size() < 2 || traits.mentionsOtherScreens)
        return screens;
    const auto cursor = std::find_if(screens.begin(), screens.end(),
                                     [](const CompanionScreenCapture& screen) { return screen.isCursorScreen; });
    return {cursor != screens.end() ? *cursor : screens.first()};
}

// Looks for the mark again, because the kept list can hold several screens when the request
// mentions others. The result is empty only for an empty list, as with a circled region or a
// capture that brought nothing.
std::optional<CompanionScreenCapture> TurnAssembly::cursorCapture(const QList<CompanionScreenCapture>& kept)
{
    const auto cursor = std::find_if(kept.begin(), kept.end(),
                                     [](const CompanionScreenCapture& screen) { return screen.isCursorScreen; });
    if (cursor != kept.end())
        return *cursor;
    if (!kept.isEmpty())
        return kept.first();
    return std::nullopt;
}

QList<LabeledImage> TurnAssembly::images(const QList<CompanionScreenCapture>& kept,
                                         const std::optional<QByteArray>& regionCrop)
{
    // The crop replaces the screens altogether, so the model gets exactly one image.
    if (regionCrop)
        return {LabeledImage{*regionCrop, regionCropLabel}};
    QList<LabeledImage> images;
    // The arg calls bind to the literal alone and the label is joined afterwards, so a percent
    // sign followed by a digit in a label stays as it is. A 1280 by 800 image adds " (image
    // dimensions: 1280x800 pixels)".
    for (const CompanionScreenCapture& screen : kept)
        images.append({screen.imageData,
                       screen.label
                           + QStringLiteral(" (image dimensions: %1x%2 pixels)")
                                 .arg(screen.screenshotWidthInPixels)
                                 .arg(screen.screenshotHeightInPixels)});
    return images;
}

// Dictation wins over everything else. Improvement requires a selection, which basePrompt later
// dereferences without a check, and a request for visual help overrides it: a follow-up
// improvement with selected text that also asks for visual help goes to the agent loop.
TurnMode TurnAssembly::chooseMode(const TurnRequest& request)
{
    if (request.isDictation)
        return TurnMode::dictation;
    const bool asksForImprovement = request.selectedText
        && (request.isFollowUpImprovement || request.traits.isTextImprovementRequest)
        && !request.traits.isVisualHelpRequest;
    return asksForImprovement ? TurnMode::textImprovement : TurnMode::agentLoop;
}

// The request is taken by value so that it lives in the coroutine's frame across the waits; a
// reference could outlast the caller's object.
QCoro::Task<TurnOutcome> TurnAssembly::run(TurnRequest request, CancelTokenPtr cancel)
{
    const QPointer<TurnAssembly> self(this);
    TurnOutcome outcome;
    outcome.request = request;
    // Set before the first wait, so that the early returns for a destroyed object or a cancelled
    // turn report it without further work.
    outcome.endedBeforeRequest = true;
    m_c.voice.setState(CompanionVoiceState::processing);

    QCoro::Task<std::optional<QString>> fetchingToken = m_c.accessToken();
    const std::optional<QString> token = co_await fetchingToken;
    if (!self)
        co_return outcome;
    // The proxy would only turn a request without it down.
    if (!token) {
        // A missing token counts as an answered turn with a failed reply, unlike the early ends
        // that leave the flag true and carry no reply.
        outcome.endedBeforeRequest = false;
        outcome.reply = Result<QString>::failure(noValidSignIn());
        co_return outcome;
    }
    QList<CompanionScreenCapture> screens;
    if (!request.regionCrop) {
        // Screens the model won't see are neither grabbed nor encoded, unless grabbed before the
        // request was known.
        QCoro::Task<QList<CompanionScreenCapture>> capturing =
            screensForTurn(request.releaseScreens, request.traits.mentionsOtherScreens, cancel);
        screens = co_await capturing;
    }
    // Both checks stand before the first write to shared state. With a circled region no capture
    // was awaited, yet a cancellation during the token wait is still caught here.
    if (!self || cancel->isCancelled())
        co_return outcome;
    outcome.endedBeforeRequest = false;
    outcome.keptScreens = keepScreens(screens, request.traits);

    const std::optional<CompanionScreenCapture> cursor = cursorCapture(outcome.keptScreens);
    // Assigned even when there is no capture, so an earlier turn's screen is not kept as the
    // latest one.
    m_c.context.lastCursorScreenCapture = cursor;
    logInput(request);
    logCapture(outcome.keptScreens.size(), cursor);
    // A screen 1512 points wide with a 3024 pixel screenshot gives 0.5, so pixel 1000 lies at
    // point 500. Each axis has its own factor. Without a capture the earlier scale stays in place.
    if (cursor)
        m_c.setToolScreenshotScale(double(cursor->displayWidthInPoints) / cursor->screenshotWidthInPixels,
                                   double(cursor->displayHeightInPoints) / cursor->screenshotHeightInPixels);
    const QList<LabeledImage> turnImages = images(outcome.keptScreens, request.regionCrop);
    printDictationLine(request);

    outcome.mode = chooseMode(request);
    outcome.usesScreenCoordinates = outcome.mode == TurnMode::agentLoop;
    const QString base = basePrompt(outcome.mode, request);
    const QString model = outcome.mode == TurnMode::agentLoop ? agentModel : textModel;
    // Neither call below is given the model's name, so it has to be set on the shared client
    // before either starts.
    m_c.setModel(model);
    logRoute(QStringLiteral("model=") + model + QStringLiteral(" (screenCoords=")
             + LogText::flag(outcome.usesScreenCoordinates) + QStringLiteral(")"));
    const Prompt prompt = withContext(outcome.mode, base, request);
    const QList<ConversationTurn> turnHistory = history(outcome.mode, request);

    if (outcome.mode == TurnMode::agentLoop) {
        QCoro::Task<Result<AgentInteractionReply>> working =
            runAgentLoop(request, turnImages, prompt, turnHistory, token, cancel);
        const Result<AgentInteractionReply> reply = co_await working;
        // From here on only locals of the coroutine are used, as the object may have gone during
        // the wait; any use of m_c added here needs a check of self first. value() is read only on
        // success, and a reply without one reports 0 seconds.
        outcome.reply =
            reply.isSuccess() ? Result<QString>::success(reply.value().answer) : Result<QString>::unsuccessful(reply);
        outcome.elapsedSeconds = reply.isSuccess() ? reply.value().elapsedSeconds : 0;
        co_return outcome;
    }
    // Dictation and text improvement both end up here, with the same images as an agent turn but
    // without the speech reset and acknowledgment.
    QCoro::Task<Result<StreamedTextReply>> streaming =
        m_c.streamResponse(turnImages, prompt.system, turnHistory, prompt.userText, token, cancel);
    const Result<StreamedTextReply> reply = co_await streaming;
    outcome.reply =
        reply.isSuccess() ? Result<QString>::success(reply.value().text) : Result<QString>::unsuccessful(reply);
    outcome.elapsedSeconds = reply.isSuccess() ? reply.value().elapsedSeconds : 0;
    co_return outcome;
}

std::shared_ptr<PreparedScreenCapture> TurnAssembly::prepareScreens()
{
    // The lambda holds a plain this, so it must not run once this object is gone.
    return std::make_shared<PreparedScreenCapture>(m_captureRace, [this] { return m_c.captureScreens(true); });
}

QCoro::Task<QList<CompanionScreenCapture>> TurnAssembly::screensForTurn(std::shared_ptr<PreparedScreenCapture> prepared,
                                                                        bool allScreens, CancelTokenPtr cancel)
{
    // Used for the race or for the retry, but not for the prepared attempt, which grabbed every
    // screen. A retry can therefore bring just the pointer's screen, as the request is known by
    // now.
    ScreenCaptureRace::Capture capture = [this, allScreens] { return m_c.captureScreens(allScreens); };
    if (!prepared) {
        QCoro::Task<QList<CompanionScreenCapture>> racing = m_captureRace.captureScreensForTurn(capture, cancel);
        co_return co_await racing;
    }
    const QPointer<TurnAssembly> self(this);
    QCoro::Task<QList<CompanionScreenCapture>> taking = prepared->takeScreens(cancel);
    QList<CompanionScreenCapture> screens = co_await taking;
    // Only an empty result of a turn still wanted is tried again. The check of self has to come
    // before m_captureRace is used.
    if (!self || !screens.isEmpty() || cancel->isCancelled())
        co_return screens;
    QCoro::Task<QList<CompanionScreenCapture>> retrying = m_captureRace.retry(capture, cancel);
    co_return co_await retrying;
}

// Not a coroutine itself: the body runs at the call and returns the session's task, so the
// reference to the request is read before any wait. The token and cancel token are moved away only
// in the return, after the speech output has used them.
QCoro::Task<Result<AgentInteractionReply>>
TurnAssembly::runAgentLoop(const TurnRequest& request, QList<LabeledImage> images, Prompt prompt,
                           QList<ConversationTurn> history, std::optional<QString> token, CancelTokenPtr cancel)
{
    m_c.speech.resetForTurn(cancel);
    m_c.speech.startAcknowledgment(request.transcript, request.traits, token);
    // The loop may outlive the companion; its callbacks then do nothing.
    const QPointer<SpeechOutput> speech(&m_c.speech);
    auto speakInParallel = [speech](const QString& text, bool isUserStep) {
        if (speech)
            speech->speakAgentPreamble(text, isUserStep);
    };
    // The speech output lives as long as the turn control.
    auto onThinking = [speech, turn = &m_c.turn] {
        if (!speech)
            return;
        turn->armVoiceStateWatchdog();
        speech->noteThinking();
    };
    auto onWorkBegan = [speech] {
        if (speech)
            speech->noteWorkBegan();
    };
    const YorbToolMode toolMode =
        request.traits.wantsGuidedWalkthrough ? YorbToolMode::guidedWalkthrough : YorbToolMode::agentTask;
    return m_c.agent.runNormalInteraction(AgentInteractionRequest{
        .images = std::move(images),
        .systemPrompt = std::move(prompt.system),
        .conversationHistory = std::move(history),
        .userTranscript = std::move(prompt.userText),
        .authorizationToken = std::move(token),
        .speakInParallel = speakInParallel,
        .onThinking = onThinking,
        .onWorkBegan = onWorkBegan,
        .toolMode = toolMode,
        .cancel = std::move(cancel),
    });
}

void TurnAssembly::logInput(const TurnRequest& request) const
{
    const bool focusedIsTextInput = request.focusedFieldInfo && request.focusedFieldInfo->isTextInput;
    // A missing front application and one with an empty name are both logged as a question mark.
    const QString app = request.frontApplication && !request.frontApplication->name.isEmpty()
        ? request.frontApplication->name
        : QStringLiteral("?");
    m_c.log.log(YorbDebugLog::Category::input,
                QStringLiteral("selectedText=")
                    + (request.selectedText ? QStringLiteral("yes") : QStringLiteral("none"))
                    + QStringLiteral(" focusedField=") + yesNo(focusedIsTextInput) + QStringLiteral(" app=") + app);
}

void TurnAssembly::logCapture(qsizetype keptCount, const std::optional<CompanionScreenCapture>& cursor) const
{
    QString line = QString::number(keptCount) + QStringLiteral(" screen(s) | ");
    if (!cursor) {
        line += QStringLiteral("no cursor capture");
    } else {
        // One kept screen of 1512×982 points captured at 3024×1964 pixels logs "1 screen(s) |
        // cursor 1512×982 pt → 3024×1964 px (scale 0.500,0.500)".
        line += QStringLiteral("cursor %1×%2 pt → %3×%4 px (scale %5,%6)")
                    .arg(cursor->displayWidthInPoints)
                    .arg(cursor->displayHeightInPoints)
                    .arg(cursor->screenshotWidthInPixels)
                    .arg(cursor->screenshotHeightInPixels)
                    .arg(pointsPerPixel(cursor->displayWidthInPoints, cursor->screenshotWidthInPixels),
                         pointsPerPixel(cursor->displayHeightInPoints, cursor->screenshotHeightInPixels));
    }
    m_c.log.log(YorbDebugLog::Category::capture, line);
}

void TurnAssembly::printDictationLine(const TurnRequest& request) const
{
    const bool focusedIsTextInput = request.focusedFieldInfo && request.focusedFieldInfo->isTextInput;
    m_c.console(QStringLiteral("⌨️ Dictation: isDictationMode=") + LogText::flag(request.isDictation)
                + QStringLiteral(" forced=") + LogText::flag(request.isDictation)
                + QStringLiteral(" focusedIsTextInput=") + LogText::flag(focusedIsTextInput)
                + QStringLiteral(" selectedTextToImprove=")
                + (request.selectedText ? request.selectedText->left(20) : QStringLiteral("nil")));
}

QString TurnAssembly::basePrompt(TurnMode mode, const TurnRequest& request) const
{
    switch (mode) {
    case TurnMode::dictation:
        logRoute(QStringLiteral("DICTATION (requested via the shift+control chord)"));
        return CompanionPromptBuilder::makeDictationPrompt(request.focusedFieldInfo);
    case TurnMode::textImprovement:
        logRoute(QStringLiteral("IMPROVE TEXT (followUp=") + LogText::flag(request.isFollowUpImprovement)
                 + QStringLiteral(")"));
        // The follow-up flag decides the prompt even when the words themselves also ask for an
        // improvement.
        return request.isFollowUpImprovement
            ? CompanionPromptBuilder::makeFollowUpPrompt(*request.selectedText, request.transcript)
            : CompanionPromptBuilder::makeImprovementPrompt(*request.selectedText, request.transcript);
    case TurnMode::agentLoop:
        break;
    }
    logRoute(QStringLiteral("NORMAL → agent-loop"));
    return CompanionPromptTexts::companionSystemPrompt;
}

TurnAssembly::Prompt TurnAssembly::withContext(TurnMode mode, const QString& base, const TurnRequest& request) const
{
    // Returns before the meeting offer is written, so dictation leaves the last turn's offer flag
    // untouched.
    if (mode == TurnMode::dictation)
        return {base, request.transcript};
    const CompanionPromptBuilder::SystemPrompt system =
        m_c.prompts.withContextBlocks(base,
                                      {
                                          .transcript = request.transcript,
                                          .traits = request.traits,
                                          .frontBundleIdentifier = request.frontBundleIdentifier(),
                                          .isRoastModeEnabled = m_c.isRoastModeEnabled(),
                                          .supportsMeetingTranscription = m_c.meetings.isSupported(),
                                      });
    // Written on every turn that gets this far, so a prompt without an offer clears an earlier
    // one. The method can be const because the context is held by reference.
    m_c.context.didJustOfferMeetingTranscription = system.didOfferMeetingTranscription;
    return {system.text, CompanionPromptBuilder::userTextWithTimeLine(request.transcript, m_c.clock.now())};
}

QList<ConversationTurn> TurnAssembly::history(TurnMode mode, const TurnRequest& request) const
{
    if (mode == TurnMode::dictation)
        return {};
    // A task id no longer in the store falls through to the running conversation instead of
    // failing the turn.
    if (request.agentTaskID) {
        const QList<SavedAgentTask>& tasks = m_c.taskStore.tasks();
        const auto saved = std::find_if(tasks.begin(), tasks.end(),
                                        [&](const SavedAgentTask& task) { return task.id == *request.agentTaskID; });
        if (saved != tasks.end())
            return saved->history;
    }
    return m_c.context.conversationHistory;
}

} // namespace kolvi
