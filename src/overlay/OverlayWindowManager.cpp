/*
 * Keeps the list of screens that carry an overlay, replacing it whole on each show and signalling
 * the change.
 */
#include "overlay/OverlayWindowManager.h"

namespace kolvi {

void OverlayWindowManager::showOverlay(const QList<QScreen*>& screens)
{
    m_screens.clear();
    for (QScreen* screen : screens)
        m_screens.append(screen);
    hasShownOverlayBefore = true;
    emit overlayChanged();
}

void OverlayWindowManager::hideOverlay()
{
    if (m_screens.isEmpty())
        return;
    m_screens.clear();
    emit overlayChanged();
}

QList<QScreen*> OverlayWindowManager::overlayScreens() const
{
    QList<QScreen*> screens;
    for (const QPointer<QScreen>& screen : m_screens) {
        // The pointer turns null by itself once its screen has been deleted.
        if (screen)
            screens.append(screen);
    }
    return screens;
}

} // namespace kolvi
