#pragma once

#include "companion/meetings/MeetingTranscriptionFlow.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kolvi {

class MeetingSupport;
class OwnSpeech;
class YorbDebugLog;
class YorbMeetingTranscriber;

// What a meeting records with: the transcriber (made when the first meeting starts), the companion's
// own voice that it keeps out of the other side, the recording pill, and whether this computer can
// transcribe at all.
class MeetingRecording : public QObject {
    Q_OBJECT
public:
    // The transcriber logs to log.
    explicit MeetingRecording(YorbDebugLog& log, QObject* parent = nullptr);
    ~MeetingRecording() override;

    // The voices the companion speaks with report here while they sound.
    OwnSpeech& ownSpeech() { return *m_ownSpeech; }
    // Asks again whether meetings can be transcribed (a model or the sound server may have come).
    void refreshSupport();

    MeetingTranscriptionFlow::Transcriber transcriber();
    static MeetingTranscriptionFlow::Pill pill();
    std::function<bool()> isSupported() const;

private:
    YorbMeetingTranscriber& recorder();

    YorbDebugLog& m_log;
    std::unique_ptr<OwnSpeech> m_ownSpeech;
    MeetingSupport* m_support;
    std::unique_ptr<YorbMeetingTranscriber> m_transcriber;
};

} // namespace kolvi
