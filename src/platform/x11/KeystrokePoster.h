#pragma once

namespace kolvi {

// Posts synthetic key presses to whichever window has keyboard focus.
class KeystrokePoster {
public:
    virtual ~KeystrokePoster() = default;

    // Presses the modifiers (KeyModifierFlags), the key (by keysym), and lets go in reverse order.
    virtual void postKeystroke(unsigned long keysym, unsigned long long modifiers) = 0;
};

} // namespace kolvi
