/*
 * Lets the X server write pixels into memory both sides have mapped, and recycles that memory
 * between reads. A read takes a kept segment or attaches a new one, and the QImage it returns
 * wraps the segment without copying. When the last image sharing those pixels goes, its cleanup
 * function puts the segment back on the kept list, or releases it if the list is full. The mutex
 * guards just that list; requests to the server are made outside it.
 */
#include "platform/x11/SharedImageSegments.h"

#include <algorithm>
#include <cstdint>

#include <sys/shm.h>
#include <xcb/shm.h>

namespace kolvi {

SharedImageSegments& SharedImageSegments::shared()
{
    // Never destroyed: an image may give its segment back after static destruction.
    static auto* segments = new SharedImageSegments;
    return *segments;
}

QImage SharedImageSegments::read(xcb_drawable_t drawable, const QRect& area, QImage::Format format,
                                 qsizetype bytesPerLine, uint8_t depth)
{
    const auto size = size_t(bytesPerLine * area.height());
    Segment* segment = take(size);
    if (!segment)
        return {};
    xcb_connection_t* connection = m_server.get();
    const XcbConnection::Owned<xcb_shm_get_image_reply_t> reply = XcbConnection::owned(xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image(connection, drawable, static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                          static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment->serverId, 0),
        nullptr));
    // A recycled segment still holds older pixels, so the reply must match the depth and cover the
    // whole size before they are used. The segment itself is still good and goes back for the next
    // read.
    if (!reply || reply->depth != depth || reply->size < size) {
        giveBack(segment);
        return {};
    }
    return QImage(segment->address, area.width(), area.height(), bytesPerLine, format, &imageGone, segment);
}

SharedImageSegments::Segment* SharedImageSegments::take(size_t size)
{
    {
        const std::lock_guard lock(m_mutex);
        // The smallest that holds size.
        auto fitting = m_kept.end();
        // With kept sizes of 4, 16 and 8 MB and a need of 6 MB, 16 is chosen first and then 8
        // replaces it.
        for (auto kept = m_kept.begin(); kept != m_kept.end(); ++kept)
            if ((*kept)->size >= size && (fitting == m_kept.end() || (*kept)->size < (*fitting)->size))
                fitting = kept;
        if (fitting != m_kept.end()) {
            Segment* segment = *fitting;
            m_kept.erase(fitting);
            return segment;
        }
    }
    return attach(size);
}

SharedImageSegments::Segment* SharedImageSegments::attach(size_t size)
{
    xcb_connection_t* connection = m_server.get();
    if (!m_server.isOpen() || m_serverCantAttach)
        return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present) {
        m_serverCantAttach = true;
        return nullptr;
    }
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* const address = shmat(id, nullptr, 0);
    if (reinterpret_cast<intptr_t>(address) == -1) { // shmat's failure
        // A System V segment stays until it is removed, even after its process ends.
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t serverId = xcb_generate_id(connection);
    // The check waits for the server's answer, so the removal mark below comes after the attach
    // has been handled.
    xcb_generic_error_t* refused = xcb_request_check(connection, xcb_shm_attach_checked(connection, serverId, id, 0));
    // Once both sides have it attached (or the server can't), the segment goes with the last attachment.
    shmctl(id, IPC_RMID, nullptr);
    if (refused) {
        // Memory the server can't reach now it never will: reads go through the socket from here.
        m_serverCantAttach = true;
        std::free(refused);
        shmdt(address);
        return nullptr;
    }
    return new Segment{serverId, static_cast<uchar*>(address), size};
}

void SharedImageSegments::giveBack(Segment* segment)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_kept.size() < keptAtMost) {
            m_kept.push_back(segment);
            return;
        }
    }
    release(segment);
}

void SharedImageSegments::release(Segment* segment)
{
    xcb_shm_detach(m_server.get(), segment->serverId);
    // XCB buffers requests, so without the flush the server could keep its side attached until the
    // next read.
    xcb_flush(m_server.get());
    shmdt(segment->address);
    delete segment;
}

void SharedImageSegments::imageGone(void* segment)
{
    shared().giveBack(static_cast<Segment*>(segment));
}

} // namespace kolvi
