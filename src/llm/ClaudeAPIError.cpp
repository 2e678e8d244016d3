/*
 * Builds errors in the client's own domain; withServerText() shortens only the server's part, so
 * the description before it stays whole.
 */
#include "llm/ClaudeAPIError.h"

#include "platform/GraphemeText.h"

namespace kolvi::ClaudeAPIError {

Error client(int code, const QString& description)
{
    return Error::plain(clientDomain, code, description);
}

Error withServerText(int code, const QString& description, const QString& serverText)
{
    return client(code, description + GraphemeText::truncated(serverText, serverTextLimit));
}

} // namespace kolvi::ClaudeAPIError
