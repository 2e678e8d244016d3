#pragma once

namespace kolvi {

// The two scripted presentations the companion gives instead of a model turn, started by the keys
// and capabilities voice commands: the walkthrough of the key chords and the introduction of what
// the companion can do. Each sets the voice state itself.
class SpokenPresentations {
public:
    virtual ~SpokenPresentations() = default;
    virtual void startKeyboardShortcutWalkthrough() = 0;
    virtual void startCapabilitiesIntro() = 0;
};

} // namespace kolvi
