#include "agent/YorbAgentManager.h"

namespace kolvi {

YorbAgentManager::YorbAgentManager(AuthManager& authManager, QObject* parent)
    : QObject(parent)
    , m_authManager(authManager)
{
}

} // namespace kolvi
