#pragma once

#include "companion/meetings/MeetingFlow.h"

#include <QObject>

namespace kolvi {

// What the meetings page asks of the companion's meetings: where the meeting stands, starting and
// stopping one, and saying why none can be transcribed on this computer. The program shell answers
// it from the meeting flow; tests answer it with a fake.
class PanelMeetingControls : public QObject {
    Q_OBJECT
    Q_PROPERTY(kolvi::MeetingFlow::Phase phase READ phase NOTIFY phaseChanged)
public:
    using Phase = MeetingFlow::Phase;
    using QObject::QObject;

    virtual Phase phase() const = 0;
    virtual void startMeeting() = 0;
    virtual void stopMeeting() = 0;
    // Speaks the reason; the page changes nothing.
    virtual void announceUnavailable() = 0;

signals:
    void phaseChanged();
};

} // namespace kolvi
