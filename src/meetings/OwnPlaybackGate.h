#pragma once

#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace kolvi {

class OwnSpeech;

// Keeps the program's own voice out of what the computer plays: closed while it speaks and for a
// short tail after, which covers the sound still on its way through the sound server. Follows the
// voice on the main thread; its admission may be asked from any thread, and outlives the gate.
class OwnPlaybackGate : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds tail{300};

    // Without a voice to follow the gate stays open.
    OwnPlaybackGate(OwnSpeech* speech, Clock& clock, QObject* parent = nullptr);

    // Whether audio may pass now; keeps its last answer once the gate is gone.
    std::function<bool()> admission() const
    {
        return [open = m_open] { return open->load(); };
    }

private:
    void follow();

    QPointer<OwnSpeech> m_speech;
    Clock& m_clock;
    std::shared_ptr<std::atomic<bool>> m_open = std::make_shared<std::atomic<bool>>(true);
    TimerHandle m_reopening;
};

} // namespace kolvi
