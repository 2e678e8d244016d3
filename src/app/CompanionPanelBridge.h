#pragma once

#include "meetings/MeetingSupport.h"
#include "panel/PanelCompanionState.h"

namespace kolvi {

class CompanionManager;

// The panel root's view of the companion, answered from the coordinator; whether meetings can be
// transcribed is checked once, when the panel is first built.
class CompanionPanelBridge : public PanelCompanionState {
    Q_OBJECT
public:
    explicit CompanionPanelBridge(CompanionManager& companion, QObject* parent = nullptr);

    std::optional<QString> currentImprovedText() const override;
    bool isTranscribingMeeting() const override;
    bool meetingTranscriptionAvailable() const override;
    void discardImprovedText() override;
    void startCapabilitiesIntro() override;
    void reopenSavedAgentTask(const SavedAgentTask& task) override;

private:
    CompanionManager& m_companion;
    MeetingSupport m_meetingSupport;
};

} // namespace kolvi
