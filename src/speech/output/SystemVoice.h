#pragma once

#include <QString>

namespace kolvi {

// The desktop's own speech synthesizer, used when the speech service cannot speak. Speaking is never
// awaited; a new text follows the one still being spoken.
class SystemVoice {
public:
    virtual ~SystemVoice() = default;
    virtual void speak(const QString& text) = 0;
    // Cuts off the text being spoken, if any.
    virtual void stop() = 0;
};

} // namespace kolvi
