/*
 * Decides from environment variables, the Qt platform in use and the microphone pipe whether the
 * desktop offers what a test needs. An empty string means the facility is there.
 */
#include "support/TestDesktop.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace kolvi::test {

bool underTestDesktop()
{
    return qEnvironmentVariable("KOLVI_TEST_DESKTOP") == QStringLiteral("1");
}

QString missingReason(Facility facility)
{
    switch (facility) {
    case Facility::Display:
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return QStringLiteral("DISPLAY is not set");
        // DISPLAY alone isn't enough, since QT_QPA_PLATFORM can select another platform. The name
        // is known only once the application object exists.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            return QStringLiteral("the Qt platform is %1, not xcb").arg(QGuiApplication::platformName());
        return {};
    case Facility::SessionBus:
        return qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ? QStringLiteral("no session bus") : QString();
    case Facility::Keyring:
        // A keyring is reached over the session bus, so a missing bus is reported first as the
        // more basic reason.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return QStringLiteral("no session bus");
        return qEnvironmentVariable("KOLVI_TEST_KEYRING") == QStringLiteral("1")
            ? QString()
            : QStringLiteral("no unlocked keyring");
    case Facility::Accessibility:
        return qEnvironmentVariable("KOLVI_TEST_A11Y") == QStringLiteral("1") ? QString()
                                                                              : QStringLiteral("no accessibility bus");
    case Facility::Audio:
        if (qEnvironmentVariableIsEmpty("KOLVI_TEST_MIC_FIFO"))
            return QStringLiteral("no sound server with the test microphone");
        // The variable may name a pipe that is gone, so the path itself is checked too.
        return QFileInfo::exists(qEnvironmentVariable("KOLVI_TEST_MIC_FIFO"))
            ? QString()
            : QStringLiteral("the microphone pipe is missing");
    }
    // Reached only for a value outside the enumerators, as each case returns.
    return QStringLiteral("unknown facility");
}

} // namespace kolvi::test
