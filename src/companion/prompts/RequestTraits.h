#pragma once

namespace kolvi {

// What the phrase tables say about one request text, read once when the request is made.
struct RequestTraits {
    bool wantsGuidedWalkthrough = false;
    // Another screen than the one the pointer is on is named, so the model sees every screen.
    bool mentionsOtherScreens = false;
    bool isTextImprovementRequest = false;
    bool isVisualHelpRequest = false;
    bool isJokeRequest = false;
    bool isRoastRequest = false;
    bool isGreetingOrThanks = false;
    // Meetings are named, so the prompt tells what the companion can do with them.
    bool mentionsMeetings = false;
};

} // namespace kolvi
