#include "platform/OneShotBody.h"

#include <cstring>

namespace kolvi {

OneShotBody::OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), m_data(std::move(data))
{
    open(QIODevice::ReadOnly);
}

bool OneShotBody::seek(qint64 pos)
{
    if (m_sent && pos == 0) {
        m_refusedResend = true;
        return false;
    }
    return QIODevice::seek(pos);
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 count = std::min<qint64>(maxSize, m_data.size() - at);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_data.constData() + at, size_t(count));
    m_sent = true;
    return count;
}

} // namespace kolvi
