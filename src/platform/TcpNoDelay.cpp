#include "platform/TcpNoDelay.h"

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <charconv>
#include <cstring>

namespace kolvi {

namespace {

int socketOption(int fd, int level, int name)
{
    int value = 0;
    socklen_t length = sizeof value;
    return getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
}

// A listening socket is left alone: what it accepts belongs to whoever serves it.
bool isTcpConnection(int fd)
{
    const int domain = socketOption(fd, SOL_SOCKET, SO_DOMAIN);
    return (domain == AF_INET || domain == AF_INET6) && socketOption(fd, SOL_SOCKET, SO_TYPE) == SOCK_STREAM
        && socketOption(fd, SOL_SOCKET, SO_ACCEPTCONN) == 0;
}

} // namespace

int TcpNoDelay::applyToOpenConnections()
{
    DIR* listing = opendir("/proc/self/fd");
    if (!listing)
        return 0;
    const int listingFd = dirfd(listing);
    int set = 0;
    // Another thread may close a descriptor and reuse its number meanwhile; the option is then
    // set on another TCP connection of ours or refused by a non-TCP file, harmless either way.
    while (const dirent* entry = readdir(listing)) {
        int fd = -1;
        const char* name = entry->d_name;
        const auto [end, error] = std::from_chars(name, name + std::strlen(name), fd);
        if (error != std::errc() || *end != '\0' || fd == listingFd || !isTcpConnection(fd)
            || socketOption(fd, IPPROTO_TCP, TCP_NODELAY) != 0)
            continue;
        const int on = 1;
        if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0)
            ++set;
    }
    closedir(listing);
    return set;
}

} // namespace kolvi
