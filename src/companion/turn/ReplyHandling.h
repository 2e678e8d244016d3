#pragma once

#include "agent/AgentTaskResult.h"
#include "companion/prompts/ReplyTagParser.h"
#include "companion/services/PanelControl.h"
#include "companion/state/TurnContext.h"
#include "companion/turn/TurnOutcome.h"
#include "llm/ConversationTurn.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "overlay/windows/PointingTarget.h"
#include "overlay/windows/ScreenAnnotation.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Result.h"
#include "platform/TimerHandle.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

namespace kolvi {

class AgentSession;
class Pointing;
class TurnControl;
class AgentTaskStore;
class ClipboardPaste;
class CompanionAnalytics;
class SpeechOutput;
class SpeechPlayback;
class TypedRequestPanel;
class VoiceState;
class YorbDebugLog;

// What a turn does with the model's answer, in a fixed order: the memory tags reach the stores;
// dictated text is pasted into the application that was in front and confirmed aloud; improved
// text goes to the clipboard and the panel; POINT tags send the pointer on a tour and drawing tags
// become marks; the exchange joins the history or the saved task it continues; the answer is
// spoken (or written into the typing panel) once the early speech of the turn has ended; a mission
// becomes or continues a saved task; and the companion comes back to rest. Main thread only.
class ReplyHandling : public QObject {
    Q_OBJECT
public:
    // The paste waits for the application brought back to the front to take the keyboard.
    static constexpr std::chrono::milliseconds pasteDelay{150};
    // A mission named within this time of the current task's last exchange continues that task.
    static constexpr std::chrono::seconds agentTaskContinuationWindow{300};
    static constexpr qsizetype dictationPreviewLength = 80;
    static inline const QString pasteConfirmationFallback = QStringLiteral("There you go!");
    // Said after dictated text was pasted, one picked at random.
    static inline const QStringList pasteConfirmationLines{
        QStringLiteral("There you go!"),
        QStringLiteral("All set for you."),
        QStringLiteral("Got it in there."),
        QStringLiteral("Done — that's in for you."),
        QStringLiteral("There you go, all yours."),
        QStringLiteral("Popped that in for you."),
    };
    static inline const QString summaryFallback = QStringLiteral("Task completed.");
    static inline const QString typedReplyRouteLine =
        QStringLiteral("reply written to typing panel (typed turn, TTS skipped)");

    struct Collaborators {
        Clock& clock;
        YorbDebugLog& log;
        Console::Sink console;
        CompanionAnalytics& analytics;
        // The early speech of the turn, the waits for speech and the system voice.
        SpeechOutput& speech;
        // The speech service.
        SpeechPlayback& speechPlayback;
        ClipboardPaste& paste;
        AgentTaskStore& taskStore;
        // The companion's own exchanges, which each answered turn joins.
        TurnContext& context;
        // Memory and resume tags of a reply reach the stores (bundle identifier of the front application).
        std::function<void(const QString& reply, const std::optional<QString>& bundleIdentifier)> applyMemoryTags;
        std::function<std::optional<QString>()> randomPasteConfirmation;
        // The current turn was typed and its answer is to be written, not spoken.
        std::function<bool()> answersInText;
        std::function<TypedRequestPanel&()> typedPanel;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
        // The overlay's hide and the watchdog follow the turn's end.
        TurnControl& turn;
        // The overlay, the pointer's tour and the marks.
        Pointing& pointing;
        // The panel's improved text and the one the next follow-up improves.
        std::function<void(std::optional<QString>)> setImprovedText;
        PanelControl& panel;
        // The agent's mission label of the turn and its [MISSION-CONTINUE].
        AgentSession& agent;
        std::function<bool(const QUuid& taskID)> hasAgentCard;
        std::function<void(const AgentTaskResult&)> presentAgentCard;
    };

    explicit ReplyHandling(Collaborators collaborators, QObject* parent = nullptr);
    ~ReplyHandling() override;

    // The answer of a turn whose model call succeeded; a turn cancelled before it is ignored.
    QCoro::Task<> handleReply(TurnOutcome outcome, CancelTokenPtr cancel);
    // Writes text into the typing panel when the turn is answered in text; otherwise succeeds once
    // its speech has started, or gives the speech service's failure.
    QCoro::Task<Result<>> speakReply(QString text, CancelTokenPtr cancel);

    // The saved task the companion's agent turns continue.
    std::optional<QUuid> currentAgentTaskID() const { return m_currentAgentTaskID; }
    bool isPastePending() const { return m_pasteTask.isActive(); }

    // A line of pasteConfirmationLines, uniformly at random; none only for an empty table.
    static std::optional<QString> randomPasteConfirmation();

private:
    // The reply's text as each later step reads it.
    struct Reply {
        QString raw;
        QList<RawPointingTag> pointingTags;
        QList<RawAnnotationTag> annotationTags;
        QString spoken;
    };

    static Reply parse(const QString& raw);
    QCoro::Task<> dictate(TurnOutcome outcome, CancelTokenPtr cancel);
    QCoro::Task<> improve(TurnOutcome outcome, CancelTokenPtr cancel);
    QCoro::Task<> answer(TurnOutcome outcome, Reply reply, CancelTokenPtr cancel);
    void paste(const QString& text, const std::optional<FrontApplication>& front);
    void pointAt(const Reply& reply, const QList<CompanionScreenCapture>& captures);
    QList<ScreenAnnotation> prepareAnnotations(const Reply& reply, const QList<CompanionScreenCapture>& captures);
    void recordExchange(const TurnRequest& request, const ConversationTurn& exchange, const QString& spoken);
    // The early speech of the turn has ended, or the turn was cancelled.
    QCoro::Task<> awaitEarlySpeech(CancelTokenPtr cancel);
    // Once the speech service plays a reply: responding until it is heard to its end or cancelled.
    // Touches nothing of this object after it suspends.
    QCoro::Task<> hearToTheEnd(CancelTokenPtr cancel);
    // Awaits speaking and, once it plays, hears it to its end. Gives what the speech service
    // answered, or nothing once this object is gone or the turn cancelled on the way.
    QCoro::Task<std::optional<Result<>>> speakAndHearOut(QCoro::Task<Result<>> speaking, CancelTokenPtr cancel);
    // Speaks the answer; its marks appear when it starts playing.
    QCoro::Task<> speakAnswer(QString spoken, QList<ScreenAnnotation> annotations, bool afterPreamble,
                              CancelTokenPtr cancel);
    void keepSavedTask(const TurnRequest& request, const ConversationTurn& exchange, const QString& spoken);
    bool continuesCurrentTask(const QUuid& taskID) const;
    void refreshCard(const QUuid& taskID);
    void publishAnnotations(const QList<ScreenAnnotation>& annotations);
    void finishAgentTurn(const CancelTokenPtr& cancel);
    // Back to rest after a dictation or improvement turn.
    void comeToRest();

    Collaborators m_c;
    std::optional<QUuid> m_currentAgentTaskID;
    TimerHandle m_pasteTask;
};

} // namespace kolvi
