#pragma once

#include "overlay/windows/CompanionVoiceState.h"
#include "ui/YorbCursorColor.h"

#include <QObject>
#include <QString>

#include <optional>

namespace kolvi {

// What the panel's two home pages, the setup page and the dashboard, read of the companion and ask
// of it: the four permissions, the voice state, the overlay and the pointer colour, the last
// activity to resume, and the requests of their buttons. The program shell answers it from the
// companion; tests answer it with a fake.
class PanelHomeState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool allPermissionsGranted READ allPermissionsGranted NOTIFY permissionsChanged)
    Q_PROPERTY(bool isRequestingScreenContent READ isRequestingScreenContent NOTIFY isRequestingScreenContentChanged)
    Q_PROPERTY(kolvi::CompanionVoiceState voiceState READ voiceState NOTIFY voiceStateChanged)
    Q_PROPERTY(bool isOverlayVisible READ isOverlayVisible NOTIFY isOverlayVisibleChanged)
    Q_PROPERTY(kolvi::YorbCursorColor cursorColor READ cursorColor NOTIFY cursorColorChanged)
public:
    using QObject::QObject;

    virtual bool hasMicrophonePermission() const = 0;
    virtual bool hasAccessibilityPermission() const = 0;
    virtual bool hasScreenRecordingPermission() const = 0;
    virtual bool hasScreenContentPermission() const = 0;
    bool allPermissionsGranted() const
    {
        return hasMicrophonePermission() && hasAccessibilityPermission() && hasScreenRecordingPermission()
            && hasScreenContentPermission();
    }
    // While the setup page's test capture of the screen runs.
    virtual bool isRequestingScreenContent() const = 0;

    virtual CompanionVoiceState voiceState() const = 0;
    virtual bool isOverlayVisible() const = 0;
    virtual YorbCursorColor cursorColor() const = 0;
    // The summary of the last unfinished activity while it can still be resumed, read anew each call.
    virtual std::optional<QString> resumableActivitySummary() const = 0;

    // Publishes and stores the pointer's colour.
    virtual void setCursorColor(YorbCursorColor color) = 0;
    // Marks the test capture as running, then captures the screen once; a picture grants screen content.
    virtual void requestScreenContentPermission() = 0;
    // Closes the panel, records onboarding as complete and brings up the companion on every screen.
    virtual void triggerOnboarding() = 0;
    // The ask bar's recording of the microphone: its final text enters the companion as a spoken
    // request. Stop ends it only when the ask bar started it.
    virtual void startAskBarDictation() = 0;
    virtual void stopAskBarDictation() = 0;
    // A spoken request of the panel: no agent task, not dictation, not typed.
    virtual void handleTranscript(const QString& text) = 0;
    // Ends the program at once, without asking, whatever the companion is doing.
    virtual void quitApplication() = 0;

signals:
    void permissionsChanged();
    void isRequestingScreenContentChanged();
    void voiceStateChanged();
    void isOverlayVisibleChanged();
    void cursorColorChanged();
};

} // namespace kolvi
