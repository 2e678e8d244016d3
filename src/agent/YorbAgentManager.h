#pragma once

#include <QObject>

namespace kolvi {

class AuthManager;

// The agent loop's main-thread owner. Created lazily by the companion manager; the tool-use loop,
// its step list and the task records grow here.
class YorbAgentManager : public QObject {
    Q_OBJECT
public:
    explicit YorbAgentManager(AuthManager& authManager, QObject* parent = nullptr);

    AuthManager& authManager() const { return m_authManager; }

private:
    AuthManager& m_authManager;
};

} // namespace kolvi
