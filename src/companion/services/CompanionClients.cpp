/*
 * Creates each service client through the factory on first request, then hands out the same object
 * by reference. The clients stay owned here, so those references end with this object. Asking for
 * the agent manager also creates the turn client, which the two share.
 */
#include "companion/services/CompanionClients.h"

#include "agent/YorbAgentManager.h"
#include "companion/services/CompanionIntegrations.h"
#include "companion/services/CompanionServiceFactory.h"
#include "companion/services/PanelControl.h"
#include "llm/ClaudeAPI.h"
#include "speech/output/ElevenLabsTTSClient.h"
#include "speech/output/OwnSpeech.h"
#include "tools/StandardAgentTools.h"
#include "tools/framework/AgentToolExecuting.h"

namespace kolvi {

CompanionClients::CompanionClients(Collaborators collaborators) : m_c(std::move(collaborators))
{
}

// Defaulted here, where the client types are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
CompanionClients::~CompanionClients() = default;

ClaudeAPI& CompanionClients::claudeAPI()
{
    if (!m_claudeAPI)
        m_claudeAPI = m_c.services->makeClaudeAPI(turnModel);
    return *m_claudeAPI;
}

ClaudeAPI& CompanionClients::acknowledgmentAPI()
{
    if (!m_acknowledgmentAPI)
        m_acknowledgmentAPI = m_c.services->makeClaudeAPI(acknowledgmentModel);
    return *m_acknowledgmentAPI;
}

ElevenLabsTTSClient& CompanionClients::elevenLabsTTSClient()
{
    if (!m_elevenLabsTTSClient) {
        m_elevenLabsTTSClient = m_c.services->makeSpeechClient();
        // Done only on creation, so the client is registered once however often it is requested.
        m_c.ownSpeech.follow(*m_elevenLabsTTSClient);
    }
    return *m_elevenLabsTTSClient;
}

bool CompanionClients::isSpeechClientPlaying() const
{
    return m_elevenLabsTTSClient && m_elevenLabsTTSClient->isPlaying();
}

CompanionIntegrations& CompanionClients::integrations()
{
    if (!m_integrations)
        m_integrations = m_c.services->makeIntegrations(m_c.auth);
    return *m_integrations;
}

YorbAgentManager& CompanionClients::agentManager()
{
    if (!m_agentManager) {
        m_agentManager = std::make_unique<YorbAgentManager>(claudeAPI(), m_c.auth, m_c.clock);
        m_toolExecutor = m_c.services->makeToolExecutor(m_c.clock);
        // Takes the manager's current services, replaces selected fields and hands the set back,
        // so the other fields keep their values. The executor and log go in as raw pointers and
        // must outlive their use.
        AgentLoopServices loop = m_agentManager->loopServices();
        loop.toolExecutor = m_toolExecutor.get();
        loop.log = &m_c.log;
        loop.showPanel = [&panel = m_c.panel] { panel.showPanel(); };
        loop.tools = {StandardAgentTools::definitions(YorbToolMode::agentTask),
                      StandardAgentTools::definitions(YorbToolMode::guidedWalkthrough)};
        m_agentManager->setLoopServices(std::move(loop));
    }
    return *m_agentManager;
}

} // namespace kolvi
