/*
 * Answers empty until the library has loaded, then passes on what the backend's settings say and
 * repeats their changes as a signal.
 */
#include "platform/x11/DesktopPictureSetting.h"

namespace kolvi {

DesktopPictureSetting::DesktopPictureSetting(DesktopSettingsLibrary& library, QObject* parent) : QObject(parent)
{
    // With this as context, a load that ends after the object is gone calls nothing.
    QCoro::connect(library.load(), this, [this](DesktopSettingsBackends* backends) { follow(backends); });
}

DesktopPictureSetting::~DesktopPictureSetting() = default;

void DesktopPictureSetting::follow(DesktopSettingsBackends* backends)
{
    if (!backends)
        return;
    m_settings = backends->followDesktopPicture([this] { emit changed(); });
    // Readers were given empty values until now; with still nothing to show, they needn't ask
    // again.
    if (!picturePath().isEmpty() || !plainColours().colours.isEmpty())
        emit changed();
}

QString DesktopPictureSetting::picturePath() const
{
    return m_settings ? m_settings->picturePath() : QString();
}

DesktopColours DesktopPictureSetting::plainColours() const
{
    return m_settings ? m_settings->plainColours() : DesktopColours();
}

} // namespace kolvi
