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
    const ContentBlockDelta delta = event.contentBlockDelta();
    if (delta.kind != ContentBlockDelta::Kind::text || !delta.fragment)
        return;
    m_text += *delta.fragment;
    // A caller that doesn't follow the text as it arrives gives no handler.
    if (m_onTextChunk)
        m_onTextChunk(m_text);
}

} // namespace kolvi
