#include "llm/TextTurnStreamParser.h"

namespace kolvi {

TextTurnStreamParser::TextTurnStreamParser(std::function<void(const QString&)> onTextChunk)
    : m_onTextChunk(std::move(onTextChunk))
{
}

void TextTurnStreamParser::handle(const QJsonObject& event)
{
    if (event.value(QLatin1String("type")).toString() != QLatin1String("content_block_delta"))
        return;
    const QJsonObject delta = event.value(QLatin1String("delta")).toObject();
    const QJsonValue fragment = delta.value(QLatin1String("text"));
    if (delta.value(QLatin1String("type")).toString() != QLatin1String("text_delta") || !fragment.isString())
        return;
    m_text += fragment.toString();
    // A caller that doesn't follow the text as it arrives gives no handler.
    if (m_onTextChunk)
        m_onTextChunk(m_text);
}

} // namespace kolvi
