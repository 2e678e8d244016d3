#include "companion/SystemPermissionProbe.h"

#include "platform/atspi/AccessibilityBus.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XInputKeyListener.h"

#include <QCoroTask>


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
    m_inputExtensionWorks = XInputKeyListener::supportsRawEvents(connection.display());
    return m_inputExtensionWorks;
}

bool SystemPermissionProbe::isMicrophoneAuthorized()
{
    switch (m_microphone.microphoneAuthorization()) {
    case AuthorizationStatus::authorized:
        return true;
    case AuthorizationStatus::notDetermined:
        // Opening the default input once is the only way to learn whether it can be used.
        return QCoro::waitFor(m_microphone.requestMicrophoneAccess());
    case AuthorizationStatus::denied:
    case AuthorizationStatus::restricted:
        return false;
    }
    return false;
}

} // namespace kolvi
