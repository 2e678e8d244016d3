#include "llm/LineSplitter.h"

namespace kolvi {

bool LineSplitter::feed(QByteArrayView bytes, const LineHandler& onLine)
{
    qsizetype start = 0;
    if (m_skipLineFeed && !bytes.isEmpty()) {
        m_skipLineFeed = false;
        if (bytes.front() == '\n')
            start = 1;
    }
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        bool keepGoing;
        if (m_pending.isEmpty()) {
            keepGoing = onLine(bytes.sliced(start, i - start));
        } else {
            m_pending.append(bytes.sliced(start, i - start));
            keepGoing = onLine(m_pending);
            m_pending.clear();
        }
        if (c == '\r') {
            if (i + 1 < bytes.size())
                i += bytes[i + 1] == '\n' ? 1 : 0;
            else
                m_skipLineFeed = true;
        }
        start = i + 1;
        if (!keepGoing)
            return false;
    }
    m_pending.append(bytes.sliced(start));
    return true;
}

bool LineSplitter::finish(const LineHandler& onLine)
{
    m_skipLineFeed = false;
    if (m_pending.isEmpty())
        return true;
    const QByteArray last = std::exchange(m_pending, {});
    return onLine(last);
}

} // namespace kolvi
