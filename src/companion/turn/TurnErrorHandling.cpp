#include "companion/turn/TurnErrorHandling.h"

#include "agent/AgentSession.h"
#include "companion/state/VoiceState.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/turn/TurnControl.h"
#include "core/AuthTypes.h"
#include "core/YorbDebugLog.h"
#include "llm/ClaudeAPIError.h"

namespace kolvi {

TurnErrorHandling::TurnErrorHandling(Collaborators collaborators) : m_c(std::move(collaborators))
{
}

void TurnErrorHandling::handleTurnError(const Result<QString>& reply, const CancelTokenPtr& cancel)
{
    // Whatever the call reports after the token fired (a late answer, or a transport error the
    // cancel caused) is a cancellation.
    if (!reply.isFailure() || cancel->isCancelled()) {
        m_c.log.endInteraction(cancelledOutcome);
        return;
    }
    const Error& error = reply.error();
    const QString localized = error.userMessage.value_or(error.description);
    m_c.log.log(YorbDebugLog::Category::error, localized);
    m_c.analytics.send(QStringLiteral("response_error"), {{QStringLiteral("error"), localized}});
    m_c.console(QStringLiteral("⚠️ Companion response error: ") + textualDescription(error));
    m_c.silenceTurnSpeech();
    const bool noProxy = error.domain == ClaudeAPIError::clientDomain && error.code == ClaudeAPIError::notConfigured;
    // A sign-in that ended signs the user out, and the companion stops at once: the apology is
    // the last the user hears of the turn, and says why the sign-in form is back.
    if (error.domain == authErrorDomain && error.code == noValidSignInCode)
        m_c.turn.speakPastStop(apology);
    else
        m_c.turn.speakWithSystemVoice(noProxy ? noProxyApology : apology);
    // Also drops the mission label.
    m_c.agent.resetAgentTask();
    // Resetting the agent resumes a step it waited for; should that have let a newer request in,
    // the state and the watchdog are that request's.
    if (cancel->isCancelled())
        return;
    m_c.voice.setState(CompanionVoiceState::idle);
    m_c.turn.scheduleTransientOverlayHide();
    m_c.log.endInteraction(doneOutcome);
    m_c.turn.cancelVoiceStateWatchdog();
}

QString TurnErrorHandling::textualDescription(const Error& error)
{
    // The client's codes are its own; the text says what happened, this says where.
    QString where = error.domain;
    if (error.domain == ClaudeAPIError::clientDomain)
        where = QStringLiteral("the language model's request failed");
    else if (error.domain == ClaudeAPIError::transportDomain)
        where = QStringLiteral("the connection to the language model failed");
    else if (error.domain == ClaudeAPIError::jsonDomain)
        where = QStringLiteral("the language model's answer couldn't be read");
    return where + QStringLiteral(": ") + error.description;
}

} // namespace kolvi
