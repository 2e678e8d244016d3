#pragma once

#include "tools/framework/AgentToolExecutionResult.h"
#include "tools/framework/AgentToolSession.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace kolvi {

// Web search and music playback. The proxy requests carry the session's bearer token.
class WebMusicTools {
public:
    virtual ~WebMusicTools() = default;

    virtual QCoro::Task<AgentToolExecutionResult> executeWebSearch(QString toolUseID, QJsonObject input,
                                                                   std::shared_ptr<AgentToolSession> session) = 0;
    virtual QCoro::Task<AgentToolExecutionResult> executeSpotifyPlay(QString toolUseID, QJsonObject input,
                                                                     std::shared_ptr<AgentToolSession> session) = 0;
};

} // namespace kolvi
