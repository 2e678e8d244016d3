#pragma once

#include "tools/framework/AgentToolRegistry.h"
#include "tools/framework/WebMusicTools.h"

namespace kolvi {

// web_search and spotify_play: the live web and music playback, through the proxy.
class WebMusicAgentTools {
public:
    static void registerIn(AgentToolRegistry& registry, const std::shared_ptr<WebMusicTools>& family);
};

} // namespace kolvi
