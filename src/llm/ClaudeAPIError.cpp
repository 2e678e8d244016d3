#include "llm/ClaudeAPIError.h"

#include "platform/GraphemeText.h"

namespace kolvi {

ClaudeAPIError ClaudeAPIError::client(int code, const QString& description)
{
    return {clientDomain, code, description};
}

ClaudeAPIError ClaudeAPIError::withServerText(int code, const QString& description, const QString& serverText)
{
    return client(code, description + GraphemeText::truncated(serverText, serverTextLimit));
}

} // namespace kolvi
