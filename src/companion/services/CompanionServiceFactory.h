#pragma once

#include "overlay/panels/TypedRequestPanel.h"

#include <QString>

#include <memory>

namespace kolvi {

class AgentToolExecuting;
class AuthManager;
class ClaudeAPI;
class Clock;
class CompanionIntegrations;
class ElevenLabsTTSClient;

// Makes the collaborators the companion creates on their first use and keeps for the rest of the run.
class CompanionServiceFactory {
public:
    virtual ~CompanionServiceFactory() = default;
    // A client of the proxy's chat route that sends model.
    virtual std::unique_ptr<ClaudeAPI> makeClaudeAPI(const QString& model) = 0;
    virtual std::unique_ptr<ElevenLabsTTSClient> makeSpeechClient() = 0;
    virtual std::unique_ptr<CompanionIntegrations> makeIntegrations(AuthManager& authManager) = 0;
    // The executor of the agent's tool calls.
    virtual std::unique_ptr<AgentToolExecuting> makeToolExecutor(Clock& clock) = 0;
    virtual std::unique_ptr<TypedRequestPanel> makeTypedRequestPanel(TypedRequestPanel::SubmitHandler onSubmit,
                                                                     TypedRequestPanel::OpenRule canOpen) = 0;
};

// The program's own: the proxy endpoint of the configuration.
class ProgramServiceFactory : public CompanionServiceFactory {
public:
    std::unique_ptr<ClaudeAPI> makeClaudeAPI(const QString& model) override;
    std::unique_ptr<ElevenLabsTTSClient> makeSpeechClient() override;
    std::unique_ptr<CompanionIntegrations> makeIntegrations(AuthManager& authManager) override;
    // Acts on this desktop: its input, screens and accessibility bus.
    std::unique_ptr<AgentToolExecuting> makeToolExecutor(Clock& clock) override;
    std::unique_ptr<TypedRequestPanel> makeTypedRequestPanel(TypedRequestPanel::SubmitHandler onSubmit,
                                                             TypedRequestPanel::OpenRule canOpen) override;
};

} // namespace kolvi
