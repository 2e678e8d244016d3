#pragma once

#include "platform/Clock.h"
#include "platform/Console.h"

#include <QObject>

#include <memory>

namespace kolvi {

class CompanionClients;
class CursorOverlayState;
class OverlayWindowManager;
class PointerTour;
class ScreenArrangementWatch;
class Settings;
class TransientOverlayHide;

// The overlay on the screens: whether it is shown, its showing without the welcome, its hide after a
// turn when the companion pointer is not meant to stay, and its rebuilding when the screens change.
class OverlayPresence : public QObject {
    Q_OBJECT
public:
    static constexpr double transientFadeSeconds = 0.4;

    struct Collaborators {
        OverlayWindowManager& windows;
        // What the overlay's cursor draws.
        CursorOverlayState& cursor;
        Settings& settings;
        Clock& clock;
        Console::Sink console;
        // The transient hide waits for the reply's speech and the pointer's tour.
        CompanionClients& clients;
        PointerTour& tour;
    };

    explicit OverlayPresence(Collaborators collaborators, QObject* parent = nullptr);
    ~OverlayPresence() override;

    bool isVisible() const { return m_isVisible; }
    // On every screen, without its welcome, unless it is visible already.
    void show();
    // The welcome belongs to the first appearance during onboarding, not to a pointer brought back.
    void showWithoutWelcome();
    // A press shows it where the companion pointer is off and it is hidden.
    void showForPress();
    void hide();
    void fadeOut();

    // Once speech and pointing are over, unless the companion pointer stays.
    void scheduleTransientHide();
    void cancelTransientHide();
    bool isTransientHidePending() const;

    // The overlays follow a new arrangement of the screens while the companion runs.
    void startFollowingScreens();
    void stopFollowingScreens();

signals:
    void visibleChanged();

private:
    bool isCompanionCursorEnabled() const;
    void setVisible(bool visible);
    void showOnAllScreens();
    void handleScreenArrangementChange();

    Collaborators m_c;
    bool m_isVisible = false;
    std::unique_ptr<TransientOverlayHide> m_transientHide;
    std::unique_ptr<ScreenArrangementWatch> m_screens;
};

} // namespace kolvi
