/*
 * Decides when the overlay is on the screens and keeps one flag for it. Each showing or hiding
 * instructs the window manager first and changes the flag second, so a listener of visibleChanged
 * finds the windows already told. The hide after a turn runs on its own timing and comes back
 * through fadeOut, while the screen watch leads to a new showing as long as the flag is set.
 */
#include "companion/pointing/OverlayPresence.h"

#include "companion/pointing/PointerTour.h"
#include "companion/services/CompanionClients.h"
#include "companion/state/TransientOverlayHide.h"
#include "companion/system/ScreenArrangementWatch.h"
#include "core/Settings.h"
#include "overlay/windows/OverlayWindowManager.h"

#include <QGuiApplication>

namespace kolvi {

// The transient hide is built from m_c and not from the parameter, which has been moved from by
// then. This relies on m_c being declared before m_transientHide.
OverlayPresence::OverlayPresence(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
    , m_transientHide(std::make_unique<TransientOverlayHide>(TransientOverlayHide::Collaborators{
          .clock = m_c.clock,
          .isSpeaking = [&clients = m_c.clients] { return clients.isSpeechClientPlaying(); },
          .isPointing = [&tour = m_c.tour] { return tour.pointingTarget().has_value(); },
          .hideOverlay = [this] { fadeOut(); },
      }))
    , m_screens(std::make_unique<ScreenArrangementWatch>())
{
    connect(m_screens.get(), &ScreenArrangementWatch::arrangementChanged, this,
            &OverlayPresence::handleScreenArrangementChange);
}

OverlayPresence::~OverlayPresence() = default;

void OverlayPresence::show()
{
    if (!m_isVisible)
        showWithoutWelcome();
}

void OverlayPresence::showWithoutWelcome()
{
    // Set before the windows are shown, so the manager already holds it when showOverlay runs.
    m_c.windows.hasShownOverlayBefore = true;
    showOnAllScreens();
    setVisible(true);
}

void OverlayPresence::showForPress()
{
    // With the companion pointer enabled, a press changes nothing here, even if the overlay is
    // hidden.
    if (!isCompanionCursorEnabled())
        show();
}

void OverlayPresence::hide()
{
    m_c.windows.hideOverlay();
    setVisible(false);
    // A transient hide still pending would otherwise run later and fade out an overlay that has
    // been shown again.
    m_transientHide->cancel();
}

void OverlayPresence::fadeOut()
{
    m_c.windows.fadeOutOverlay(transientFadeSeconds);
    setVisible(false);
}

void OverlayPresence::scheduleTransientHide()
{
    // An enabled companion pointer is meant to stay, and a hidden overlay has nothing left to
    // hide.
    if (isCompanionCursorEnabled() || !m_isVisible)
        return;
    m_transientHide->schedule();
}

void OverlayPresence::cancelTransientHide()
{
    m_transientHide->cancel();
}

bool OverlayPresence::isTransientHidePending() const
{
    return m_transientHide->isPending();
}

void OverlayPresence::startFollowingScreens()
{
    m_screens->start();
}

void OverlayPresence::stopFollowingScreens()
{
    m_screens->stop();
}

bool OverlayPresence::isCompanionCursorEnabled() const
{
    return m_c.settings.value(Settings::kolviCursorEnabled);
}

void OverlayPresence::setVisible(bool visible)
{
    // Repeated calls with the same value emit nothing, so visibleChanged stands for a real change.
    if (m_isVisible == visible)
        return;
    m_isVisible = visible;
    emit visibleChanged();
}

void OverlayPresence::showOnAllScreens()
{
    // The screens are read anew on each call, which lets a first showing and a rebuild share this
    // method.
    m_c.windows.showOverlay(QGuiApplication::screens(), &m_c.cursor);
}

void OverlayPresence::handleScreenArrangementChange()
{
    // One overlay per screen as the screens are now; what they show stays.
    if (!m_isVisible)
        return;
    m_c.console(QStringLiteral("🖥️ Screen arrangement changed — rebuilding overlays on %1 screen(s)")
                    .arg(QGuiApplication::screens().size()));
    showOnAllScreens();
}

} // namespace kolvi
