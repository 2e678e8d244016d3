#include "companion/SystemPermissionProbe.h"

#include "platform/atspi/AccessibilityBus.h"
#include "platform/x11/X11Connection.h"

#include <QCoroTask>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace kolvi {

bool SystemPermissionProbe::isAccessibilityTrusted()
{
    return AccessibilityBus::isAvailable() && inputExtensionWorks();
}

bool SystemPermissionProbe::inputExtensionWorks()
{
    // A display keeps its extensions for the whole session: once found, it is not asked again.
    if (m_inputExtensionWorks)
        return true;
    X11Connection connection;
    Display* display = connection.display();
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return false;
    // The key chords need raw events from every client, which came with version 2.1.
    int major = 2;
    int minor = 1;
    m_inputExtensionWorks = XIQueryVersion(display, &major, &minor) == Success;
    return m_inputExtensionWorks;
}

bool SystemPermissionProbe::isMicrophoneAuthorized()
{
    switch (m_microphone.microphoneAuthorization()) {
    case PoclaAuthorization::authorized:
        return true;
    case PoclaAuthorization::notDetermined:
        // Opening the default input once is the only way to learn whether it can be used.
        return QCoro::waitFor(m_microphone.requestMicrophoneAccess());
    case PoclaAuthorization::denied:
    case PoclaAuthorization::restricted:
        return false;
    }
    return false;
}

} // namespace kolvi
