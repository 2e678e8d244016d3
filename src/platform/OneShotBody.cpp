#include "platform/OneShotBody.h"

#include <cstring>

namespace kolvi {

OneShotBody::OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), m_data(std::move(data))
{
    open(QIODevice::ReadOnly);
}

bool OneShotBody::seek(qint64 pos)
{
    // The first send reads from the start without seeking: a rewind is always a send again.
    if (pos == 0 && !m_mayRewind) {
        m_refusedResend = true;
        return false;
    }
    if (pos == 0)
        m_mayRewind = false;
    return QIODevice::seek(pos);
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 count = std::min<qint64>(maxSize, m_data.size() - at);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_data.constData() + at, size_t(count));
    return count;
}

} // namespace kolvi
