/*
 * A byte-limited queue between the thread that adds audio and the one that takes it. Every method
 * holds the mutex, and m_size is kept equal to the sum of the block sizes, so the limit can be
 * checked without walking the queue.
 */
#include "meetings/AudioBacklog.h"

#include <algorithm>

namespace kolvi {

AudioBacklog::Added AudioBacklog::add(QByteArray block)
{
    std::lock_guard lock(m_mutex);
    Added added{m_blocks.empty(), 0, false};
    // A block larger than the whole capacity keeps only its newest bytes; the loop below then
    // drops what waited before it.
    if (block.size() > m_capacity) {
        added.droppedBytes = block.size() - m_capacity;
        block = block.right(m_capacity);
    }
    m_size += block.size();
    m_blocks.push_back(std::move(block));
    while (m_size > m_capacity) {
        QByteArray& oldest = m_blocks.front();
        // Whole 16-bit samples only, so that what is left still reads as samples.
        const qsizetype excess = m_size - m_capacity;
        // With a capacity of 100, waiting blocks of 4 and 60 bytes and a new one of 46, the size
        // is 110: the first pass drops the 4 bytes whole, the second cuts 6 from the next block.
        // An excess of 11 would be cut as 12.
        const qsizetype cut = std::min(oldest.size(), excess + (excess % 2));
        added.droppedBytes += cut;
        m_size -= cut;
        if (cut == oldest.size())
            m_blocks.pop_front();
        else
            oldest.remove(0, cut);
    }
    if (added.droppedBytes > 0 && !m_dropping) {
        m_dropping = true;
        added.startedDropping = true;
    }
    return added;
}

std::optional<QByteArray> AudioBacklog::take()
{
    std::lock_guard lock(m_mutex);
    if (m_blocks.empty()) {
        // Taking the last block doesn't end a run of drops; only a take that finds nothing does,
        // so startedDropping is reported once per run.
        m_dropping = false;
        return std::nullopt;
    }
    QByteArray block = std::move(m_blocks.front());
    m_blocks.pop_front();
    m_size -= block.size();
    return block;
}

void AudioBacklog::clear()
{
    std::lock_guard lock(m_mutex);
    m_blocks.clear();
    m_size = 0;
}

qsizetype AudioBacklog::sizeBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

} // namespace kolvi
