#pragma once

#include "platform/x11/XcbConnection.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <mutex>
#include <vector>

#include <xcb/shm.h>

namespace kolvi {

// System V segments that this process and the X server both have attached (MIT-SHM), for the server
// to write images straight into. A segment is made once and serves read after read on one
// connection kept for them, as a fresh one costs a page fault per page on both sides, which takes
// longer than copying the pixels through the socket. Each is marked for removal as soon as the server
// has attached it, so none outlives the process. Usable from any thread.
class SharedImageSegments {
public:
    static SharedImageSegments& shared();

    // The pixels of area of drawable, in the server's Z-pixmap layout given, in a segment the image
    // holds until it goes. Null where the server can't attach a segment of ours (no such extension, a
    // server on another machine or in another IPC namespace: asked once, not at every read) or
    // refuses the area.
    QImage read(xcb_drawable_t drawable, const QRect& area, QImage::Format format, qsizetype bytesPerLine,
                uint8_t depth);

private:
    struct Segment {
        xcb_shm_seg_t serverId = 0;
        uchar* address = nullptr;
        size_t size = 0;
    };
    // Segments kept for later reads while no image holds them.
    static constexpr size_t keptAtMost = 4;

    SharedImageSegments() = default;
    Segment* take(size_t size);
    Segment* attach(size_t size);
    void giveBack(Segment* segment);
    void release(Segment* segment);
    static void imageGone(void* segment);

    std::mutex m_mutex;
    XcbConnection m_server;
    std::atomic<bool> m_serverCantAttach = false;
    std::vector<Segment*> m_kept;
};

} // namespace kolvi
