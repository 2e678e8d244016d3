#pragma once

#include "companion/system/CompanionPermissionProbe.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

// The desktop's answers: accessibility is the session's accessibility bus together with a display
// whose input extension lets us watch the keyboard; screens can be captured in an X11 session; the
// microphone counts once a default input exists and has opened.
//
// Every permission granted, the answers hold until the desktop announces a change that could take
// one back (the accessibility bus comes or goes, the sound server's inputs change): meanwhile a read
// answers at once and asks the desktop nothing, so the companion's permission poll costs no other
// thread a wakeup. While one is missing every read asks the desktop again.
class SystemPermissionProbe : public QObject, public CompanionPermissionProbe {
    Q_OBJECT
public:
    // Each check waits for the desktop (the session bus, the display, the sound server): they run
    // on a worker thread, one read at a time.
    struct Checks {
        std::function<bool()> accessibilityBus;
        std::function<bool()> inputExtension;
        std::function<bool()> microphone;
        std::function<bool()> screenCapture;
    };
    // Starts calling announce on context's thread whenever something the checks read may have
    // changed, until context goes. Called once, on the GUI thread, when the first read returns, so
    // what the checks loaded on the worker is there to follow.
    using ChangeFeed = std::function<void(QObject* context, std::function<void()> announce)>;

    SystemPermissionProbe();
    SystemPermissionProbe(Checks checks, ChangeFeed followChanges);

    QCoro::Task<CompanionPermissions> readPermissions() override;

private:
    void announced();

    // Shared with a read still running on the worker when the probe goes.
    std::shared_ptr<const Checks> m_checks;
    ChangeFeed m_followChanges;
    bool m_isFollowingChanges = false;
    quint64 m_announcements = 0;
    // The answers of a read that found everything granted, started after the changes were
    // followed and saw no announcement on its way.
    std::optional<CompanionPermissions> m_heldAnswers;
};

} // namespace kolvi
