#include "platform/x11/XcbConnection.h"

#include "support/SharedMemorySegments.h"
#include "support/TestDesktop.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kolvi;
using Transfer = XcbConnection::ImageTransfer;

namespace {

// A pixmap of the root's depth, its left half red and its right half blue, freed with the object.
class TwoColourPixmap {
public:
    TwoColourPixmap(const XcbConnection& server, QSize size) : m_server(server), m_id(xcb_generate_id(server.get()))
    {
        xcb_connection_t* connection = server.get();
        xcb_create_pixmap(connection, server.rootDepth(), m_id, server.root(), uint16_t(size.width()),
                          uint16_t(size.height()));
        const xcb_gcontext_t gc = xcb_generate_id(connection);
        xcb_create_gc(connection, gc, m_id, 0, nullptr);
        const auto half = uint16_t(size.width() / 2);
        fill(gc, 0xff0000, {0, 0, half, uint16_t(size.height())});
        fill(gc, 0x0000ff, {int16_t(half), 0, uint16_t(size.width() - half), uint16_t(size.height())});
        xcb_free_gc(connection, gc);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    ~TwoColourPixmap() { xcb_free_pixmap(m_server.get(), m_id); }
    xcb_pixmap_t id() const { return m_id; }

private:
    void fill(xcb_gcontext_t gc, uint32_t rgb, xcb_rectangle_t rectangle)
    {
        xcb_change_gc(m_server.get(), gc, XCB_GC_FOREGROUND, &rgb);
        xcb_poly_fill_rectangle(m_server.get(), m_id, gc, 1, &rectangle);
    }

    const XcbConnection& m_server;
    xcb_pixmap_t m_id;
};

} // namespace

// Whichever way the pixels come, the picture is the same and a refused read gives none. Shared
// segments serve read after read: neither reads nor failed reads leave more of them behind.
TEST(XcbConnectionDisplay, ReadsTheSamePixelsThroughSharedMemoryOrTheSocketAndLeavesNoSegment)
{
    KOLVI_REQUIRE(Display);
    const XcbConnection server;
    ASSERT_TRUE(server.isOpen());
    const TwoColourPixmap pixmap(server, {200, 100});
    const QRect area(50, 20, 100, 60);

    struct Case {
        const char* name;
        Transfer transfer;
        bool shared;
    };
    const Case cases[] = {{"shared memory", Transfer::sharedMemory, true}, {"socket", Transfer::socket, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QImage> image = server.readImage(pixmap.id(), area, c.transfer);
        ASSERT_EQ(image->size(), QSize(100, 60));
        EXPECT_EQ(image->pixel(0, 0) & RGB_MASK, 0xff0000u);
        EXPECT_EQ(image->pixel(49, 59) & RGB_MASK, 0xff0000u);
        EXPECT_EQ(image->pixel(50, 0) & RGB_MASK, 0x0000ffu);
        EXPECT_EQ(image->pixel(99, 59) & RGB_MASK, 0x0000ffu);
        EXPECT_EQ(test::SharedMemorySegments::holds(image->constBits()), c.shared);
        image.reset();
        const test::SharedMemorySegments settled = test::SharedMemorySegments::now();

        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(server.readImage(pixmap.id(), area, c.transfer).pixel(0, 0) & RGB_MASK, 0xff0000u);
        EXPECT_TRUE(server.readImage(pixmap.id(), area.translated(100, 0), c.transfer).isNull()) << "past the edge";
        EXPECT_TRUE(server.readImage(pixmap.id() + 1, QRect(0, 0, 10, 10), c.transfer).isNull()) << "no such drawable";
        EXPECT_EQ(test::SharedMemorySegments::now(), settled);
    }

    // A picture still held when the next read comes has its segment to itself.
    const QImage first = server.readImage(pixmap.id(), area, Transfer::sharedMemory);
    const QImage second = server.readImage(pixmap.id(), area, Transfer::sharedMemory);
    EXPECT_NE(first.constBits(), second.constBits());
    EXPECT_EQ(first, second);
}
