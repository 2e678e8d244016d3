#pragma once

#include "llm/StreamEvent.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace kolvi {

// Gathers the answer text of a streamed text turn from its events: every "text_delta" fragment is
// appended, whatever block it belongs to, and the whole text so far goes to onTextChunk.
class TextTurnStreamParser {
public:
    explicit TextTurnStreamParser(std::function<void(const QString&)> onTextChunk);

    void handle(const StreamEvent& event);
    const QString& text() const { return m_text; }

private:
    std::function<void(const QString&)> m_onTextChunk;
    QString m_text;
};

} // namespace kolvi
