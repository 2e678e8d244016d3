#pragma once

#include "overlay/windows/CompanionVoiceState.h"
#include "platform/CancelToken.h"
#include "platform/Console.h"
#include "platform/Error.h"
#include "platform/Result.h"

#include <QString>

#include <functional>

namespace kolvi {

class AgentSession;
class TurnControl;
class CompanionAnalytics;
class VoiceState;
class YorbDebugLog;

// How a turn ends when its model call brought no answer. A turn whose cancel token fired ends
// quietly, whatever the call reported afterwards: a newer request has taken over, and the voice
// state and the watchdog now belong to it. Any other failure is answered the same way, whatever
// its cause: an apology in the system voice, the agent reset and the companion back at rest. Only
// a deployment without a proxy address is named in the apology, since no later turn can succeed
// until it is set. The apology of a turn whose sign-in ended is let finish by the companion's stop
// that the sign-out brings. Main thread only.
class TurnErrorHandling {
public:
    static inline const QString apology = QStringLiteral("Sorry, something went wrong.");
    static inline const QString noProxyApology =
        QStringLiteral("Sorry, I can't answer: Kolvi has no proxy address. Set ProxyBaseURL in its deployment file.");
    static inline const QString cancelledOutcome =
        QStringLiteral("cancelled (a newer request, a reset or a stop took over)");
    static inline const QString doneOutcome = QStringLiteral("done");

    struct Collaborators {
        YorbDebugLog& log;
        CompanionAnalytics& analytics;
        Console::Sink console;
        // Neither the acknowledgment nor a preamble of the failed turn speaks after the apology.
        std::function<void()> silenceTurnSpeech;
        AgentSession& agent;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
        // The apology goes through the system voice, which never asks the speech service; the
        // overlay's hide and the watchdog follow the turn's end.
        TurnControl& turn;
    };

    explicit TurnErrorHandling(Collaborators collaborators);

    // reply is the model call's failure or cancellation, or an answer that came after cancel fired.
    void handleTurnError(const Result<QString>& reply, const CancelTokenPtr& cancel);

    // The error as a developer reads it on the console: what failed, in words, and its text.
    static QString textualDescription(const Error& error);

private:
    Collaborators m_c;
};

} // namespace kolvi
