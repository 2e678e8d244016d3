#pragma once

#include "agent/AgentResultPanelController.h"
#include "companion/CompanionManager.h"
#include "companion/meetings/MeetingFlow.h"
#include "companion/turn/CompanionParts.h"
#include "companion/turn/SpokenPresentations.h"
#include "platform/x11/GlobalClickMonitor.h"

#include <QPointF>

#include <chrono>
#include <functional>
#include <memory>

namespace kolvi {

class YorbActionToastPresenter;
class YorbCapabilitiesShowcaseController;
class YorbKeyboardHintController;
class YorbMeetingStore;
struct KnowledgeStores;

// Builds the parts of a turn on the coordinator's core and operations: which part calls which, and
// through what. Only the composition root uses it.
namespace CompanionPartsWiring {

// What only the parts take of the dependencies; the coordinator keeps the rest.
struct Inputs {
    std::unique_ptr<MeetingFlow> meetingFlow;
    std::unique_ptr<SpokenPresentations> presentations;
    std::unique_ptr<GlobalClickMonitor> userStepMonitor;
    std::function<QPointF()> pointerLocation;
    std::function<void(KeyChordHandler::Sound, std::chrono::milliseconds lead)> playChordSound;
    const KnowledgeStores* knowledge = nullptr;
    YorbMeetingStore* meetingStore = nullptr;
    YorbKeyboardHintController* keyboardHint = nullptr;
    YorbCapabilitiesShowcaseController* capabilitiesShowcase = nullptr;
    AgentResultPanelController::Desktop agentCardDesktop;
    YorbActionToastPresenter* toasts = nullptr;
};

Inputs takeInputs(CompanionManager::Dependencies& dependencies);
CompanionParts build(CompanionManager& companion, Inputs inputs);

} // namespace CompanionPartsWiring

} // namespace kolvi
