/*
 * Defines the special members of CompanionParts where the class of every part is complete:
 * unique_ptr needs the full type to delete its object, and the header only forward-declares them.
 * Destruction runs against the member order, so a later part goes before the earlier ones it
 * refers to.
 */
#include "companion/turn/CompanionParts.h"

#include "companion/meetings/MeetingFlow.h"
#include "companion/pointing/UserStepGuide.h"
#include "companion/prompts/CompanionPromptBuilder.h"
#include "companion/state/DictationFollower.h"
#include "companion/turn/AgentCardStack.h"
#include "companion/turn/KeyChordHandler.h"
#include "companion/turn/RegionFocusQuestion.h"
#include "companion/turn/ReplyHandling.h"
#include "companion/turn/SpeechOutput.h"
#include "companion/turn/SpokenPresentations.h"
#include "companion/turn/TourFollowUp.h"
#include "companion/turn/TranscriptDispatcher.h"
#include "companion/turn/TurnAssembly.h"
#include "companion/turn/TurnErrorHandling.h"

namespace kolvi {

CompanionParts::CompanionParts() = default;
CompanionParts::CompanionParts(CompanionParts&&) noexcept = default;
CompanionParts& CompanionParts::operator=(CompanionParts&&) noexcept = default;
CompanionParts::~CompanionParts() = default;

} // namespace kolvi
