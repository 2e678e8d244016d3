#pragma once

#include "platform/NetworkLibrary.h"

#include <QObject>

#include <memory>

namespace kolvi {

// Whether the computer has a network, so that a request made while offline can wait for one
// instead of failing at once.
class NetworkReachability : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool online READ isOnline WRITE setOnline NOTIFY onlineChanged)
public:
    // The desktop's view of the network, followed as it changes. Where the system can't tell, the
    // computer counts as online. Create on the main thread.
    static std::shared_ptr<NetworkReachability> system();

    // Follows the system's view of the network once library is open (off this thread); until then,
    // and for good when it can't be opened, the computer counts as online.
    void follow(NetworkLibrary& library);

    bool isOnline() const { return m_online; }
    void setOnline(bool online);

signals:
    void onlineChanged();

private:
    bool m_online = true;
};

} // namespace kolvi
