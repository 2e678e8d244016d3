#pragma once

#include <QString>

#include <optional>
#include <sys/un.h>

namespace kolvi {

// The address of a socket in the file system.
class LocalSocketAddress {
public:
    // Nothing when the path is empty or too long for one.
    static std::optional<sockaddr_un> of(const QString& path);
};

} // namespace kolvi
