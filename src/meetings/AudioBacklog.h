#pragma once

#include <QByteArray>

#include <deque>
#include <mutex>
#include <optional>

namespace kolvi {

// The audio waiting for a recognizer that runs behind the capture. Holds at most a fixed number
// of bytes: when more comes, the oldest audio goes. Safe to use from two threads.
class AudioBacklog {
public:
    struct Added {
        // Nothing was waiting: whoever takes the audio has to be woken.
        bool wasEmpty = false;
        // Bytes of the oldest audio dropped to make room.
        qsizetype droppedBytes = 0;
        // The first drop since the backlog last ran empty.
        bool startedDropping = false;
    };

    explicit AudioBacklog(qsizetype capacityBytes) : m_capacity(capacityBytes) { }

    Added add(QByteArray block);
    // The oldest block; none when empty.
    std::optional<QByteArray> take();
    void clear();
    qsizetype sizeBytes() const;

private:
    const qsizetype m_capacity;
    mutable std::mutex m_mutex;
    std::deque<QByteArray> m_blocks;
    qsizetype m_size = 0;
    bool m_dropping = false;
};

} // namespace kolvi
