#pragma once

#include <QString>

namespace kolvi {

// A failure of a language-model request. The client's own failures carry the domain "ClaudeAPI";
// transport and JSON failures keep the domain, code and text of the layer that reported them.
struct ClaudeAPIError {
    static inline const QString clientDomain = QStringLiteral("ClaudeAPI");
    static inline const QString transportDomain = QStringLiteral("QNetworkReply");
    static inline const QString jsonDomain = QStringLiteral("QJsonParseError");

    // Codes of the client's own failures that are not an HTTP status.
    static constexpr int invalidResponse = -1;
    static constexpr int streamErrorEvent = -2;
    static constexpr int streamCut = -3;
    static constexpr int unusableEndpoint = -4;

    // How much of a server-given text (an error body, a stream's error message) a description carries.
    static constexpr qsizetype serverTextLimit = 300;

    QString domain;
    int code = 0;
    QString description;

    static ClaudeAPIError client(int code, const QString& description);
    // description + the server's text cut to serverTextLimit characters.
    static ClaudeAPIError withServerText(int code, const QString& description, const QString& serverText);

    friend bool operator==(const ClaudeAPIError&, const ClaudeAPIError&) = default;
};

} // namespace kolvi
