#pragma once

#include "panel/PanelHomeState.h"

#include <functional>

namespace kolvi {

class CompanionManager;
class YorbSessionState;

// The home pages' view of the companion, answered from the coordinator, and their requests passed
// on to it. quit ends the program, as the tray menu's "Quit Kolvi" does.
class CompanionHomeBridge : public PanelHomeState {
    Q_OBJECT
public:
    CompanionHomeBridge(CompanionManager& companion, YorbSessionState& session, std::function<void()> quit,
                        QObject* parent = nullptr);

    bool hasMicrophonePermission() const override;
    bool hasAccessibilityPermission() const override;
    bool hasScreenRecordingPermission() const override;
    bool hasScreenContentPermission() const override;
    bool isRequestingScreenContent() const override;
    CompanionVoiceState voiceState() const override;
    bool isOverlayVisible() const override;
    YorbCursorColor cursorColor() const override;
    std::optional<QString> resumableActivitySummary() const override;

    void setCursorColor(YorbCursorColor color) override;
    void requestScreenContentPermission() override;
    void triggerOnboarding() override;
    void startAskBarDictation() override;
    void stopAskBarDictation() override;
    void handleTranscript(const QString& text) override;
    void quitApplication() override;

private:
    CompanionManager& m_companion;
    YorbSessionState& m_session;
    std::function<void()> m_quit;
};

} // namespace kolvi
