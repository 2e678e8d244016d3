#pragma once

#include "agent/AgentResultPanelController.h"
#include "companion/meetings/MeetingFlow.h"
#include "companion/turn/KeyChordHandler.h"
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

// What only the parts of a turn take from the outside world; the composition root makes the meeting
// flow and the walkthroughs when they are left empty.
struct CompanionPartInputs {
    std::unique_ptr<MeetingFlow> meetingFlow;
    std::unique_ptr<SpokenPresentations> presentations;
    // Sees the click, right-click or move that ends a step the agent asked the user to do.
    std::unique_ptr<GlobalClickMonitor> userStepMonitor;
    // Where the mouse pointer is, in global coordinates.
    std::function<QPointF()> pointerLocation;
    // Plays an interface sound of the key chords after its lead time.
    std::function<void(KeyChordHandler::Sound, std::chrono::milliseconds lead)> playChordSound;
    // The memory, skills and last activity of the prompts and reply tags.
    const KnowledgeStores* knowledge = nullptr;
    // Where finished meetings are kept.
    YorbMeetingStore* meetingStore = nullptr;
    // The shortcut hint and the capabilities showcase the walkthroughs drive.
    YorbKeyboardHintController* keyboardHint = nullptr;
    YorbCapabilitiesShowcaseController* capabilitiesShowcase = nullptr;
    // The pointer and screens the result cards are placed by (their clock is the companion's).
    AgentResultPanelController::Desktop agentCardDesktop;
    YorbActionToastPresenter* toasts = nullptr;
};

} // namespace kolvi
