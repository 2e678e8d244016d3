#pragma once

#include "tools/framework/AccessibilityTools.h"
#include "tools/framework/CalendarCodeHostingTools.h"
#include "tools/framework/ScreenInputTools.h"
#include "tools/framework/WebMusicTools.h"

#include <memory>

namespace kolvi {

// The tool families the program's tools hand their calls to; a family not given answers that its
// tools are not available.
struct AgentToolFamilies {
    std::shared_ptr<ScreenInputTools> screenInput;
    std::shared_ptr<AccessibilityTools> accessibility;
    std::shared_ptr<WebMusicTools> webMusic;
    std::shared_ptr<CalendarCodeHostingTools> calendarCodeHosting;
};

} // namespace kolvi
