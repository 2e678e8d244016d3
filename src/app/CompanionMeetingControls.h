#pragma once

#include "panel/PanelMeetingControls.h"

namespace kolvi {

// The meetings page's controls, answered by the companion's meeting flow.
class CompanionMeetingControls : public PanelMeetingControls {
    Q_OBJECT
public:
    explicit CompanionMeetingControls(MeetingFlow& flow, QObject* parent = nullptr);

    Phase phase() const override;
    void startMeeting() override;
    void stopMeeting() override;
    void announceUnavailable() override;

private:
    MeetingFlow& m_flow;
};

} // namespace kolvi
