#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace kolvi {

// What the spoken meeting commands and the meetings page reach: starting and stopping a meeting
// transcription, where the meeting stands, and the spoken answer where this computer cannot
// transcribe one. The flow sets the companion's isTranscribingMeeting while a meeting runs. Main
// thread only.
class MeetingFlow : public QObject {
    Q_OBJECT
public:
    // One meeting at a time: a start is taken only when idle, a stop only while running.
    enum class Phase { idle, starting, running, stopping };
    Q_ENUM(Phase)

    using QObject::QObject;
    // Whether meetings can be transcribed here at all; start and stop are asked only then.
    virtual bool isSupported() const = 0;
    virtual void startMeetingTranscription() = 0;
    virtual void stopMeetingTranscription() = 0;
    // Says that meeting transcription is not available; ends once it has been said.
    virtual QCoro::Task<> announceMeetingUnsupported() = 0;
    // Sign-out and quit: a meeting under way ends now, its transcript so far saved, and nothing
    // more is said or recorded.
    virtual void endMeetingNow() = 0;
    // A flow that never runs a meeting stays idle.
    virtual Phase phase() const { return Phase::idle; }

signals:
    void phaseChanged();
};

} // namespace kolvi
