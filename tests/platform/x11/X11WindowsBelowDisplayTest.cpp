#include "platform/x11/X11WindowsBelow.h"

#include "platform/x11/XcbConnection.h"
#include "support/TestDesktop.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kolvi;

namespace {

// Windows of the test's own, made on a connection of their own and gone with it.
class TestWindows {
public:
    // A window of a colour over area, mapped unless told not to, in parent (the root by default);
    // the newest lies on top of the others.
    xcb_window_t add(const QRect& area, uint32_t pixel, bool mapped = true, xcb_window_t parent = XCB_NONE)
    {
        const xcb_window_t window = xcb_generate_id(m_server.get());
        const uint32_t values[] = {pixel, 1};
        xcb_create_window(m_server.get(), XCB_COPY_FROM_PARENT, window, parent ? parent : m_server.root(),
                          int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (mapped)
            xcb_map_window(m_server.get(), window);
        return window;
    }
    // A window with an alpha channel showing pixel (premultiplied ARGB); none where the display has
    // no visual of 32 bits.
    std::optional<xcb_window_t> addTranslucent(const QRect& area, uint32_t pixel)
    {
        const xcb_visualid_t visual = argbVisual();
        if (visual == XCB_NONE)
            return std::nullopt;
        const xcb_colormap_t colours = xcb_generate_id(m_server.get());
        xcb_create_colormap(m_server.get(), XCB_COLORMAP_ALLOC_NONE, colours, m_server.root(), visual);
        const xcb_window_t window = xcb_generate_id(m_server.get());
        const uint32_t values[] = {pixel, 0, 1, colours};
        xcb_create_window(m_server.get(), 32, window, m_server.root(), int16_t(area.x()), int16_t(area.y()),
                          uint16_t(area.width()), uint16_t(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
        xcb_map_window(m_server.get(), window);
        return window;
    }
    // Waits until the server has made and drawn them all.
    void sync() { std::free(xcb_get_input_focus_reply(m_server.get(), xcb_get_input_focus(m_server.get()), nullptr)); }

private:
    xcb_visualid_t argbVisual() const
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_server.get())).data;
        for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
            if (depths.data->depth == 32)
                for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                    if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                        return visuals.data->visual_id;
        return XCB_NONE;
    }

    XcbConnection m_server;
};

} // namespace

// Below a window of ours lie the other programs' windows that show something over the area asked
// about, the lowest first, each with its own picture; ours, one a frame holds included, and those
// above it are no part of what lies below it.
TEST(X11WindowsBelowDisplay, ReadsTheOtherWindowsBelowOneOfOurs)
{
    KOLVI_REQUIRE(Display);
    TestWindows windows;
    windows.add(QRect(1010, 10, 50, 40), 0xff0000);
    const xcb_window_t frame = windows.add(QRect(1070, 10, 50, 40), 0x0000ff);
    const xcb_window_t ours = windows.add(QRect(0, 0, 50, 40), 0x0000ff, true, frame);
    windows.add(QRect(1130, 10, 50, 40), 0x00ff00, false);
    windows.add(QRect(1010, 200, 50, 40), 0x00ff00);
    const std::optional<xcb_window_t> translucent = windows.addTranslucent(QRect(1190, 10, 40, 40), 0x80000080);
    const xcb_window_t panel = windows.add(QRect(1500, 500, 20, 20), 0xffffff);
    windows.add(QRect(1250, 10, 40, 40), 0x00ffff);
    windows.sync();
    ASSERT_TRUE(translucent) << "the display has no visual of 32 bits";

    const QRect area(1000, 0, 400, 100);
    const QList<X11WindowsBelow::Window> below = X11WindowsBelow::read(panel, area, {ours});
    ASSERT_EQ(below.size(), 2);
    EXPECT_EQ(below[0].area, QRect(1010, 10, 50, 40));
    EXPECT_EQ(below[0].image.size(), QSize(50, 40));
    // Opaque to the last byte, as the toolkit draws it.
    EXPECT_EQ(reinterpret_cast<const QRgb*>(below[0].image.constScanLine(10))[10], 0xffff0000u);
    EXPECT_EQ(below[1].area, QRect(1190, 10, 40, 40));
    EXPECT_EQ(below[1].image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(below[1].image.pixel(5, 5), 0x80000080u);
    // Cut to the area.
    EXPECT_EQ(X11WindowsBelow::read(panel, QRect(1030, 20, 100, 100), {ours}).value(0).area, QRect(1030, 20, 30, 30));
    // A window that isn't on the screen has nothing below it.
    EXPECT_TRUE(X11WindowsBelow::read(panel + 1000, area, {}).isEmpty());
}
