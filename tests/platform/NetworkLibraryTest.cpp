#include "platform/NetworkLibrary.h"

#include "support/LibrariesBeforeMain.h"

#include <gtest/gtest.h>

using namespace kolvi;

// The program starts without the network layer and the proxy and Kerberos clients it brings: they
// come with the network library when first needed.
TEST(NetworkLibrary, TheProgramLoadsNoneOfTheNetworkLibrariesAtStart)
{
    const QString loaded = test::librariesLoadedBeforeMain(QStringLiteral(KOLVI_PROGRAM));
    ASSERT_TRUE(loaded.contains(QLatin1String("libQt6Widgets"))) << loaded.toStdString();
    for (const char* library : {"libQt6Network", "libQCoro6Network", "libkrb5", "libgssapi", "libproxy"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
}
