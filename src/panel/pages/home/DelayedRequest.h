#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <chrono>

namespace kolvi {

class PanelHomeState;

// A spoken request handed to the companion after a delay, whatever becomes of the page that asked
// for it meanwhile; it goes with the companion's state, and deletes itself once sent.
class DelayedRequest : public QObject {
    Q_OBJECT
public:
    static void send(PanelHomeState& home, const QString& text, std::chrono::milliseconds delay, Clock& clock);

private:
    DelayedRequest(PanelHomeState& home, const QString& text, std::chrono::milliseconds delay, Clock& clock);

    TimerHandle m_timer;
};

} // namespace kolvi
