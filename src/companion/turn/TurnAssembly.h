#pragma once

#include "agent/AgentInteractionReply.h"
#include "agent/AgentInteractionRequest.h"
#include "companion/prompts/CompanionPromptBuilder.h"
#include "companion/state/TurnContext.h"
#include "companion/turn/PreparedScreenCapture.h"
#include "companion/turn/ScreenCaptureRace.h"
#include "companion/turn/TurnMode.h"
#include "companion/turn/TurnOutcome.h"
#include "companion/turn/TurnRequest.h"
#include "llm/ConversationTurn.h"
#include "llm/LabeledImage.h"
#include "llm/StreamedTextReply.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "platform/CancelToken.h"
#include "platform/Console.h"
#include "platform/Result.h"
#include "tools/framework/YorbToolMode.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class AgentSession;
class AgentTaskStore;
class MeetingFlow;
class SpeechOutput;
class TurnControl;
class VoiceState;
class YorbDebugLog;

// Turns one request into one model call: marks the companion as thinking, takes the access token
// (without a valid one the turn fails as a sign-in failure, before anything is sent),
// captures the screens under a time limit, decides which screenshots (or the circled region) go to
// the model and how they are labelled, tells the tool executor the pixel scale, chooses the mode,
// model, prompt and history, starts the acknowledgment of an agent turn and hands the request to
// the agent loop or to one streamed text turn. Main thread only.
class TurnAssembly : public QObject {
    Q_OBJECT
public:
    static inline const QString agentModel = QStringLiteral("claude-opus-5");
    static inline const QString textModel = QStringLiteral("claude-sonnet-5");
    static inline const QString regionCropLabel = QStringLiteral(
        "A region the user circled on their screen to focus on — answer specifically about THIS cropped area, not "
        "the whole screen.");

    using TextTurn = std::function<QCoro::Task<Result<StreamedTextReply>>(
        QList<LabeledImage> images, QString systemPrompt, QList<ConversationTurn> history, QString userText,
        std::optional<QString> token, CancelTokenPtr cancel)>;

    struct Collaborators {
        Clock& clock;
        YorbDebugLog& log;
        Console::Sink console;
        // The turn's screenshots: every screen, or only the one the pointer is on.
        std::function<QCoro::Task<Result<QList<CompanionScreenCapture>>>(bool allScreens)> captureScreens;
        std::function<QCoro::Task<std::optional<QString>>()> accessToken;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
        // Each model call of the agent loop gives a hanging turn its full time again.
        TurnControl& turn;
        // Points per screenshot pixel of the cursor screen, for the agent's pointer tools.
        std::function<void(double scaleX, double scaleY)> setToolScreenshotScale;
        const CompanionPromptBuilder& prompts;
        std::function<bool()> isRoastModeEnabled;
        // Whether meetings can be transcribed, which the system prompt tells the model.
        const MeetingFlow& meetings;
        // The conversation sent along, and what the turn leaves for the next: the cursor screen's
        // capture and whether it offered to transcribe a meeting.
        TurnContext& context;
        const AgentTaskStore& taskStore;
        // The shared model client's model, kept until the next turn sets it.
        std::function<void(const QString&)> setModel;
        // Runs the agent turns; the text turns go to the shared model client.
        AgentSession& agent;
        TextTurn streamResponse;
        SpeechOutput& speech;
    };

    explicit TurnAssembly(Collaborators collaborators, QObject* parent = nullptr);

    // Runs the turn up to the model's answer; cancel ends it at the next step.
    QCoro::Task<TurnOutcome> run(TurnRequest request, CancelTokenPtr cancel);
    // Starts the first attempt at the screenshots of a turn whose request is still being heard:
    // every screen, as the request decides later which ones the model sees.
    std::shared_ptr<PreparedScreenCapture> prepareScreens();

    // The screens the model sees: all of them when the request names another screen, else the
    // cursor screen (the first one when none is marked).
    static QList<CompanionScreenCapture> keepScreens(const QList<CompanionScreenCapture>& screens,
                                                     const RequestTraits& traits);
    static std::optional<CompanionScreenCapture> cursorCapture(const QList<CompanionScreenCapture>& kept);
    static QList<LabeledImage> images(const QList<CompanionScreenCapture>& kept,
                                      const std::optional<QByteArray>& regionCrop);
    static TurnMode chooseMode(const TurnRequest& request);

private:
    struct Prompt {
        QString system;
        QString userText;
    };

    // A capture prepared at the release stands for the first attempt of the race.
    QCoro::Task<QList<CompanionScreenCapture>> screensForTurn(std::shared_ptr<PreparedScreenCapture> prepared,
                                                              bool allScreens, CancelTokenPtr cancel);
    void logInput(const TurnRequest& request) const;
    void logCapture(qsizetype keptCount, const std::optional<CompanionScreenCapture>& cursor) const;
    void printDictationLine(const TurnRequest& request) const;
    // Logs the mode as it goes.
    QString basePrompt(TurnMode mode, const TurnRequest& request) const;
    // The context blocks and the time line, except for dictation.
    Prompt withContext(TurnMode mode, const QString& base, const TurnRequest& request) const;
    QList<ConversationTurn> history(TurnMode mode, const TurnRequest& request) const;
    QCoro::Task<Result<AgentInteractionReply>> runAgentLoop(const TurnRequest& request, QList<LabeledImage> images,
                                                            Prompt prompt, QList<ConversationTurn> history,
                                                            std::optional<QString> token, CancelTokenPtr cancel);
    void logRoute(const QString& line) const;

    Collaborators m_c;
    ScreenCaptureRace m_captureRace;
};

} // namespace kolvi
