#pragma once

#include <QJsonObject>
#include <QString>

namespace kolvi {

// One tool call that the model asked for in a streamed agent turn. Its result goes back to the
// model under toolUseID.
struct AgentParsedToolCall {
    QString toolUseID;
    QString toolName;
    // Empty when the streamed input was empty or not a JSON object.
    QJsonObject inputJSON;
};

} // namespace kolvi
