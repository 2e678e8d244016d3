#pragma once

#include <memory>

namespace kolvi {

class AgentCardStack;
class CompanionPromptBuilder;
class DictationFollower;
class KeyChordHandler;
class MeetingFlow;
class RegionFocusQuestion;
class ReplyHandling;
class SpeechOutput;
class SpokenPresentations;
class TourFollowUp;
class TranscriptDispatcher;
class TurnAssembly;
class TurnErrorHandling;
class UserStepGuide;

// The parts of a turn, each a concern of its own. The composition root builds them on the
// coordinator's core and operations and hands them to the coordinator, which forwards to them.
// Later parts refer to earlier ones, so they go first.
struct CompanionParts {
    CompanionParts();
    CompanionParts(CompanionParts&&) noexcept;
    CompanionParts& operator=(CompanionParts&&) noexcept;
    ~CompanionParts();

    // Moves the voice state with the dictation engine while the companion runs.
    std::unique_ptr<DictationFollower> dictationFollower;
    std::unique_ptr<CompanionPromptBuilder> promptBuilder;
    std::unique_ptr<SpeechOutput> speechOutput;
    std::unique_ptr<MeetingFlow> meetingFlow;
    std::unique_ptr<SpokenPresentations> presentations;
    std::unique_ptr<TurnAssembly> turnAssembly;
    std::unique_ptr<ReplyHandling> replyHandling;
    std::unique_ptr<TurnErrorHandling> turnErrors;
    std::unique_ptr<TourFollowUp> tourFollowUp;
    std::unique_ptr<UserStepGuide> userSteps;
    std::unique_ptr<TranscriptDispatcher> transcriptDispatcher;
    std::unique_ptr<KeyChordHandler> keyChords;
    std::unique_ptr<AgentCardStack> agentCards;
    std::unique_ptr<RegionFocusQuestion> regionFocus;
};

} // namespace kolvi
