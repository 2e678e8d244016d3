#pragma once

#include <QString>

#include <memory>

namespace kolvi {

class AgentToolExecuting;
class AuthManager;
class ClaudeAPI;
class Clock;
class CompanionIntegrations;
class CompanionServiceFactory;
class ElevenLabsTTSClient;
class OwnSpeech;
class PanelControl;
class YorbAgentManager;
class YorbDebugLog;

// The clients of the services the companion talks to: the model, the speech service, the connected
// apps and the agent. Each is made when first asked for (a model client opens its connection when
// made) and is then always the same.
class CompanionClients {
public:
    static inline const QString turnModel = QStringLiteral("claude-sonnet-5");
    static inline const QString acknowledgmentModel = QStringLiteral("claude-haiku-4-5-20251001");

    struct Collaborators {
        std::unique_ptr<CompanionServiceFactory> services;
        AuthManager& auth;
        Clock& clock;
        YorbDebugLog& log;
        // Opened when the agent waits for a command's confirmation.
        PanelControl& panel;
        // The speech client reports here while it sounds, so meetings keep it out of their transcript.
        OwnSpeech& ownSpeech;
    };

    explicit CompanionClients(Collaborators collaborators);
    ~CompanionClients();

    ClaudeAPI& claudeAPI();
    ClaudeAPI& acknowledgmentAPI();
    ElevenLabsTTSClient& elevenLabsTTSClient();
    // The speech client plays now; false while it has not been made.
    bool isSpeechClientPlaying() const;
    CompanionIntegrations& integrations();
    YorbAgentManager& agentManager();
    // Made already: a stop only resets an agent that exists.
    YorbAgentManager* agentManagerIfMade() const { return m_agentManager.get(); }
    CompanionServiceFactory& services() const { return *m_c.services; }

private:
    Collaborators m_c;
    // The agent manager refers to the turn client and calls the executor, so both go after it.
    std::unique_ptr<ClaudeAPI> m_claudeAPI;
    std::unique_ptr<ClaudeAPI> m_acknowledgmentAPI;
    std::unique_ptr<ElevenLabsTTSClient> m_elevenLabsTTSClient;
    std::unique_ptr<CompanionIntegrations> m_integrations;
    std::unique_ptr<AgentToolExecuting> m_toolExecutor;
    std::unique_ptr<YorbAgentManager> m_agentManager;
};

} // namespace kolvi
