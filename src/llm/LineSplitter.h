#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace kolvi {

// Splits a byte stream that arrives in pieces into lines ended by "\n", "\r\n" or "\r" (a "\r\n"
// split between two pieces still ends one line). Unicode line separators are not line ends: they
// may occur inside a JSON string.
class LineSplitter {
public:
    // Receives each line without its terminator; returns false to stop the splitting.
    using LineHandler = std::function<bool(QByteArrayView line)>;

    // Hands every line that bytes completes to onLine. Returns false when onLine stopped it.
    bool feed(QByteArrayView bytes, const LineHandler& onLine);
    // The end of the stream: hands over the last line when it has no terminator.
    bool finish(const LineHandler& onLine);

    // Bytes received but not yet part of a complete line.
    qsizetype pendingSize() const { return m_pending.size(); }

private:
    QByteArray m_pending;
    bool m_skipLineFeed = false;
};

} // namespace kolvi
