#pragma once

#include "platform/Error.h"

#include <QString>

// Failures of a language-model request. The client's own failures carry the domain "ClaudeAPI";
// transport and JSON failures keep the domain, code and text of the layer that reported them.
namespace kolvi::ClaudeAPIError {

inline const QString clientDomain = QStringLiteral("ClaudeAPI");
inline const QString transportDomain = QStringLiteral("QNetworkReply");
inline const QString jsonDomain = QStringLiteral("QJsonParseError");

// Codes of the client's own failures that are not an HTTP status.
constexpr int invalidResponse = -1;
constexpr int streamErrorEvent = -2;
constexpr int streamCut = -3;
constexpr int unusableEndpoint = -4;
// The configuration gives no address for the chat route; the description says which value to set
// and where, for the user.
constexpr int notConfigured = -5;

// How much of a server-given text (an error body, a stream's error message) a description carries.
constexpr qsizetype serverTextLimit = 300;

Error client(int code, const QString& description);
// description + the server's text cut to serverTextLimit characters.
Error withServerText(int code, const QString& description, const QString& serverText);

} // namespace kolvi::ClaudeAPIError
