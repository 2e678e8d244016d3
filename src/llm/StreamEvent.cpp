#include "llm/StreamEvent.h"

#include <array>
#include <utility>

namespace kolvi {

StreamEvent::Type StreamEvent::typeNamed(QStringView name)
{
    static constexpr std::array<std::pair<QLatin1StringView, Type>, 7> names{{
        {QLatin1StringView("content_block_delta"), Type::contentBlockDelta},
        {QLatin1StringView("content_block_start"), Type::contentBlockStart},
        {QLatin1StringView("content_block_stop"), Type::contentBlockStop},
        {QLatin1StringView("message_start"), Type::messageStart},
        {QLatin1StringView("message_delta"), Type::messageDelta},
        {QLatin1StringView("message_stop"), Type::messageStop},
        {QLatin1StringView("error"), Type::error},
    }};
    for (const auto& [text, type] : names) {
        if (name == text)
            return type;
    }
    return Type::other;
}

} // namespace kolvi
