/*
 * Answers the panel's questions from the companion and from a meeting check of its own, and relays
 * their change signals so that the panel can read again. The companion is held by reference and
 * must outlive the bridge.
 */
#include "app/CompanionPanelBridge.h"

#include "companion/CompanionManager.h"

namespace kolvi {

CompanionPanelBridge::CompanionPanelBridge(CompanionManager& companion, QObject* parent)
    : PanelCompanionState(parent)
    , m_companion(companion)
{
    connect(&companion, &CompanionManager::currentImprovedTextChanged, this,
            &PanelCompanionState::currentImprovedTextChanged);
    connect(&companion, &CompanionManager::isTranscribingMeetingChanged, this,
            &PanelCompanionState::isTranscribingMeetingChanged);
    connect(&m_meetingSupport, &MeetingSupport::availableChanged, this,
            &PanelCompanionState::meetingTranscriptionAvailableChanged);
    // Started after availableChanged is connected, so that an answer given at once is not missed.
    // The result is ignored here because available() is what the panel reads.
    QCoro::connect(m_meetingSupport.refresh(), this, [](bool) {});
}

std::optional<QString> CompanionPanelBridge::currentImprovedText() const
{
    return m_companion.currentImprovedText();
}

bool CompanionPanelBridge::isTranscribingMeeting() const
{
    return m_companion.isTranscribingMeeting();
}

bool CompanionPanelBridge::meetingTranscriptionAvailable() const
{
    return m_meetingSupport.available();
}

void CompanionPanelBridge::discardImprovedText()
{
    // A reply sets both texts together, so both are cleared together and no old text is left
    // behind.
    m_companion.setCurrentImprovedText(std::nullopt);
    m_companion.setLastImprovedText(std::nullopt);
}

void CompanionPanelBridge::startCapabilitiesIntro()
{
    m_companion.startCapabilitiesIntro();
}

void CompanionPanelBridge::reopenSavedAgentTask(const SavedAgentTask& task)
{
    m_companion.reopenSavedAgentTask(task);
}

} // namespace kolvi
