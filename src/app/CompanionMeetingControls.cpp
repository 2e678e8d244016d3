/*
 * Relays the page's meeting actions to the flow and the flow's phase back, keeping no state of its
 * own; the flow is held by reference and must outlive these controls.
 */
#include "app/CompanionMeetingControls.h"

#include "platform/DetachedTask.h"

namespace kolvi {

CompanionMeetingControls::CompanionMeetingControls(MeetingFlow& flow, QObject* parent)
    : PanelMeetingControls(parent)
    , m_flow(flow)
{
    // Pages learn of a new phase through this relay, since phase() only answers when asked.
    connect(&flow, &MeetingFlow::phaseChanged, this, &PanelMeetingControls::phaseChanged);
}

MeetingFlow::Phase CompanionMeetingControls::phase() const
{
    return m_flow.phase();
}

void CompanionMeetingControls::startMeeting()
{
    m_flow.startMeetingTranscription();
}

void CompanionMeetingControls::stopMeeting()
{
    m_flow.stopMeetingTranscription();
}

void CompanionMeetingControls::announceUnavailable()
{
    // The line is spoken to its end whatever the page does meanwhile.
    runDetached(m_flow.announceMeetingUnsupported(), this);
}

} // namespace kolvi
