#include "platform/x11/CompositorProbe.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace kolvi;

// The probe follows the compositor selection of the test display as a compositing manager would
// hold it: a client that owns _NET_WM_CM_S<screen> while it runs.
TEST(CompositorProbe, FollowsTheOwnerOfTheCompositorSelection)
{
    CompositorProbe probe;
    if (probe.compositing())
        GTEST_SKIP() << "a compositing manager already runs on this display";
    QSignalSpy changes(&probe, &CompositorProbe::compositingChanged);

    Display* manager = XOpenDisplay(nullptr);
    ASSERT_NE(manager, nullptr);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(manager));
    const Atom selection = XInternAtom(manager, name.constData(), False);
    const Window owner = XCreateSimpleWindow(manager, DefaultRootWindow(manager), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(manager, selection, owner, CurrentTime);
    XSync(manager, False);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.compositing(); }, 5000));

    // The manager goes away without giving the selection up first.
    XCloseDisplay(manager);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.compositing(); }, 5000));
    EXPECT_EQ(changes.size(), 2);
}
