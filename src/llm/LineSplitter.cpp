/*
 * Cuts a byte stream into lines while copying as little as possible. A line that lies whole within
 * one piece goes to the handler as a view into that piece; only a line begun in an earlier piece
 * is gathered in m_pending first. What follows the last terminator waits there for the next feed,
 * or for finish once the stream ends.
 */
#include "llm/LineSplitter.h"

#include <cstring>

namespace kolvi {

namespace {

// The first "\n" or "\r" in [from, end), or end. Both searches run at memchr's speed: the second
// looks only as far as the first found.
const char* lineEnd(const char* from, const char* end)
{
    const auto* newline = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
    const char* limit = newline ? newline : end;
    const auto* carriageReturn = static_cast<const char*>(std::memchr(from, '\r', size_t(limit - from)));
    return carriageReturn ? carriageReturn : limit;
}

} // namespace

bool LineSplitter::feed(QByteArrayView bytes, const LineHandler& onLine)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    // For "ab\r" and then "\ncd", the first piece ends the line "ab" and sets the flag; here the
    // "\n" is skipped, so no empty line appears, and "cd" stays pending. An empty piece leaves the
    // flag set.
    if (m_skipLineFeed && at != end) {
        m_skipLineFeed = false;
        at += *at == '\n' ? 1 : 0;
    }
    for (const char* stop = lineEnd(at, end); stop != end; stop = lineEnd(at, end)) {
        const QByteArrayView piece(at, stop - at);
        bool keepGoing;
        if (m_pending.isEmpty()) {
            keepGoing = onLine(piece);
        } else {
            m_pending.append(piece);
            // The handler gets a view of m_pending, which is cleared right after, so the view is
            // valid only during the call.
            keepGoing = onLine(m_pending);
            m_pending.clear();
        }
        at = stop + 1;
        if (*stop == '\r') {
            if (at == end)
                m_skipLineFeed = true;
            else
                at += *at == '\n' ? 1 : 0;
        }
        // Checked only after the terminator is passed. The rest of bytes is neither handed over
        // nor kept.
        if (!keepGoing)
            return false;
    }
    m_pending.append(QByteArrayView(at, end - at));
    return true;
}

bool LineSplitter::finish(const LineHandler& onLine)
{
    m_skipLineFeed = false;
    if (m_pending.isEmpty())
        return true;
    // Emptied before the handler runs, so the splitter is already ready for a new stream.
    const QByteArray last = std::exchange(m_pending, {});
    return onLine(last);
}

} // namespace kolvi
