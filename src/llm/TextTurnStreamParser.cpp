#include "llm/TextTurnStreamParser.h"

namespace kolvi {

TextTurnStreamParser::TextTurnStreamParser(std::function<void(const QString&)> onTextChunk)
    : m_onTextChunk(std::move(onTextChunk))
{
}

void TextTurnStreamParser::handle(const StreamEvent& event)
{
    if (event.type != StreamEvent::Type::contentBlockDelta)
        return;
    const QJsonObject delta = event.object.value(QLatin1String("delta")).toObject();
    if (delta.value(QLatin1String("type")).toString() != QLatin1String("text_delta"))
        return;
    const QJsonValue fragment = delta.value(QLatin1String("text"));
    if (!fragment.isString())
        return;
    m_text += fragment.toString();
    // A caller that doesn't follow the text as it arrives gives no handler.
    if (m_onTextChunk)
        m_onTextChunk(m_text);
}

} // namespace kolvi
