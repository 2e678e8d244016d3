/*
 * Creates the companion's services, with both network clients taking their address from
 * ClaudeAPI::configuredChatURL(), read anew at each call. The integrations and typed-request
 * makers ignore their arguments and hand back NoIntegrations and NoTypedRequestPanel.
 */
#include "companion/CompanionServiceFactory.h"

#include "companion/CompanionIntegrations.h"
#include "llm/ClaudeAPI.h"
#include "speech/output/ElevenLabsTTSClient.h"

namespace kolvi {

std::unique_ptr<ClaudeAPI> ProgramServiceFactory::makeClaudeAPI(const QString& model)
{
    return std::make_unique<ClaudeAPI>(ClaudeAPI::configuredChatURL(), model);
}

std::unique_ptr<ElevenLabsTTSClient> ProgramServiceFactory::makeSpeechClient()
{
    // The speech route sits beside the chat route on the proxy.
    QString url = ClaudeAPI::configuredChatURL();
    // The address must end in "/chat": "host/chat" loses five characters and becomes "host/tts".
    // An empty address stays empty, where appending would give a bare "/tts".
    if (!url.isEmpty())
        url = url.chopped(QStringLiteral("/chat").size()) + QStringLiteral("/tts");
    return std::make_unique<ElevenLabsTTSClient>(url, ElevenLabsTTSClient::keychainKeySource());
}

std::unique_ptr<CompanionIntegrations> ProgramServiceFactory::makeIntegrations(AuthManager&)
{
    return std::make_unique<NoIntegrations>();
}

std::unique_ptr<TypedRequestPanel> ProgramServiceFactory::makeTypedRequestPanel(TypedRequestPanel::SubmitHandler,
                                                                                TypedRequestPanel::OpenRule)
{
    return std::make_unique<NoTypedRequestPanel>();
}

} // namespace kolvi
