#pragma once

#include "llm/AgentTurnResult.h"
#include "llm/StreamEvent.h"
#include "platform/Console.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace kolvi {

// Turns the events of a streamed agent turn into its text, tool calls, stop reason and reasoning
// blocks. Deltas apply only to the block that is open; a block counts when it is closed.
class AgentTurnStreamParser {
public:
    struct Sinks {
        // The whole text of the turn so far, after every text fragment.
        std::function<void(const QString&)> onTextChunk;
        // The token usage line for the diagnostic log.
        std::function<void(const QString&)> usage;
        // Console warnings (a tool input that is not a JSON object).
        Console::Sink console;
    };

    AgentTurnStreamParser(QString model, Sinks sinks);

    void handle(const StreamEvent& event);
    const AgentTurnResult& result() const { return m_result; }

private:
    struct OpenBlock {
        std::optional<qint64> index;
        std::optional<QString> type;
        std::optional<QString> toolID;
        std::optional<QString> toolName;
        std::optional<QString> redactedData;
        QString toolInput;
        QString thinking;
        QString signature;
    };

    void messageStart(const QJsonObject& event);
    void blockStart(const QJsonObject& event);
    void blockDelta(const StreamEvent& event);
    void blockStop();
    void messageDelta(const QJsonObject& event);
    QJsonObject parsedToolInput() const;

    QString m_model;
    Sinks m_sinks;
    AgentTurnResult m_result;
    OpenBlock m_block;
};

} // namespace kolvi
