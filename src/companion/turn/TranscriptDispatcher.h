#pragma once

#include "companion/state/TurnContext.h"
#include "companion/system/PressTimeSnapshot.h"
#include "companion/turn/TurnRequest.h"
#include "overlay/windows/CompanionVoiceState.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class AgentSession;
class CompanionAnalytics;
class SpokenPresentations;
class TurnControl;
class MeetingFlow;
class TypedRequestPanel;
class VoiceState;
class YorbDebugLog;

// Decides what every finished request text of the companion is, spoken or typed: the answer to an
// agent that waits for the user to do a step, an empty request, a voice command answered on the
// device, or a request that becomes a turn. Before deciding it silences the companion and takes
// over the press-time snapshot. Also the typed-request path: the panel's toggle and its submit.
// Main thread only.
class TranscriptDispatcher : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype loggedTextLength = 40;

    struct Collaborators {
        PressTimeSnapshot& snapshot;
        MeetingFlow& meetings;
        CompanionAnalytics& analytics;
        YorbDebugLog& log;
        // The typed-request panel, made on first use.
        std::function<TypedRequestPanel&()> textInputPanel;
        // An agent that waits for the user to do a step takes the words that resume it.
        AgentSession& agent;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
        // Silences the companion, starts the turn a request makes, and guards it.
        TurnControl& turn;
        // The keys and capabilities voice commands start these.
        SpokenPresentations& presentations;
        std::function<bool()> isTranscribingMeeting;
        // Whether the last turn offered to transcribe a meeting, and the crop of a circled region
        // waiting for its request.
        TurnContext& context;
        std::function<bool()> isTypedReplyInTextEnabled;
    };

    explicit TranscriptDispatcher(Collaborators collaborators, QObject* parent = nullptr);

    // agentTaskID: the saved agent task the request continues; isDictation: the dictation chord
    // started it; cameFromTyping: typed in the panel; releaseScreens: grabbed at the release of the
    // chord that made it, for its turn only. Waits for a press-time read still out.
    void handleTranscript(const QString& transcript, std::optional<QUuid> agentTaskID, bool isDictation,
                          bool cameFromTyping, std::shared_ptr<PreparedScreenCapture> releaseScreens = {});
    void submitTypedRequest(const QString& text);
    void toggleTextInputPanel();
    // Hands spoken or typed words to an agent that waits for a step; nothing when none waits.
    void resumeUserStepWithSpeech(const QString& text);

    // Whether the request being handled, or the last one, was typed.
    bool currentTurnCameFromTyping() const { return m_currentTurnCameFromTyping; }

private:
    void dispatch(const QString& transcript, std::optional<QUuid> agentTaskID, bool isDictation,
                  std::shared_ptr<PreparedScreenCapture> releaseScreens);
    bool answerVoiceCommand(const QString& transcript);
    void startMeeting();
    void route(const QString& line);

    Collaborators m_collaborators;
    bool m_currentTurnCameFromTyping = false;
};

} // namespace kolvi
