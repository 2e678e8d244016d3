/*
 * Turns a file path into a Unix socket address.
 */
#include "platform/LocalSocketAddress.h"

#include <QFile>

#include <cstring>
#include <sys/socket.h>

namespace kolvi {

std::optional<sockaddr_un> LocalSocketAddress::of(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    // A path that fills sun_path exactly is refused too, leaving a byte for the terminating zero:
    // of 108 bytes, 107 are usable.
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return address;
}

} // namespace kolvi
