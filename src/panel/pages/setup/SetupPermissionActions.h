#pragma once

#include "panel/pages/setup/PermissionDesktop.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace kolvi {

class Settings;

// What the setup page's permission buttons do. The first press of a Grant button in a run asks the
// desktop for the permission; later presses open the desktop's settings for it. Where this desktop
// has no settings known, or nothing can be asked, a sentence says what to do by hand.
class SetupPermissionActions : public QObject {
    Q_OBJECT
public:
    static inline const QString microphoneHint =
        QStringLiteral("Open your desktop's sound settings and choose a microphone Kolvi can use.");
    static inline const QString accessibilityHint =
        QStringLiteral("Turn on assistive technologies in your desktop's accessibility settings, then log in again.");
    static inline const QString screenRecordingHint =
        QStringLiteral("Kolvi can see your screen only in an X11 session: choose one when you log in.");

    // The program's actions on this desktop, remembering the first presses for the whole run.
    static SetupPermissionActions& shared();

    SetupPermissionActions(std::unique_ptr<PermissionDesktop> desktop, Settings& settings, QObject* parent = nullptr);
    ~SetupPermissionActions() override;

    PermissionDesktop& desktop() const { return *m_desktop; }
    bool didRequestAccessibilityPrompt() const { return m_didRequestAccessibilityPrompt; }
    bool didRequestScreenRecordingAccess() const { return m_didRequestScreenRecordingAccess; }

    void grantMicrophone();
    QCoro::Task<> grantAccessibility();
    // Shows the program's folder, then the accessibility settings.
    void findApp();
    void grantScreenRecording();

signals:
    // What the user can do by hand, where nothing could be opened for them.
    void hint(const QString& sentence);

private:
    void openSettings(PermissionDesktop::Pane pane, const QString& hintOtherwise);

    std::unique_ptr<PermissionDesktop> m_desktop;
    Settings& m_settings;
    bool m_didRequestAccessibilityPrompt = false;
    bool m_didRequestScreenRecordingAccess = false;
};

} // namespace kolvi
