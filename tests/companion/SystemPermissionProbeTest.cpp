/*
 * Asks SystemPermissionProbe for its answers on the test desktop, where each permission should be
 * granted, and again with DISPLAY changed, where accessibility should not be.
 */
#include "companion/SystemPermissionProbe.h"
#include "support/TestDesktop.h"

#include <gtest/gtest.h>

using namespace kolvi;

TEST(SystemPermissionProbe, TheTestDesktopGrantsEveryPermission)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(Accessibility);
    KOLVI_REQUIRE(Audio);
    SystemPermissionProbe probe;
    EXPECT_TRUE(probe.isAccessibilityTrusted());
    EXPECT_TRUE(probe.hasScreenRecordingAccess());
    EXPECT_TRUE(probe.isMicrophoneAuthorized());
    EXPECT_TRUE(probe.isMicrophoneAuthorized()) << "a microphone that opened once stays usable";
}

TEST(SystemPermissionProbe, WithoutADisplayAccessibilityIsNotTrusted)
{
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":9999");
    SystemPermissionProbe probe;
    EXPECT_FALSE(probe.isAccessibilityTrusted());
    // The environment is shared by the whole process, so the saved value is put back for tests
    // that run later.
    qputenv("DISPLAY", display);
}
