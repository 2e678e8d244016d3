/*
 * Wires the transcriber, the pill and the support check into plain callbacks, so the meeting flow
 * needs none of these objects directly.
 */
#include "companion/meetings/MeetingRecording.h"

#include "core/YorbDebugLog.h"
#include "meetings/MeetingSupport.h"
#include "meetings/YorbMeetingTranscriber.h"
#include "overlay/panels/YorbTranscriptionPillController.h"
#include "speech/output/OwnSpeech.h"
#include "ui/OwnWindow.h"

namespace kolvi {

MeetingRecording::MeetingRecording(YorbDebugLog& log, QObject* parent)
    : QObject(parent)
    , m_log(log)
    , m_ownSpeech(std::make_unique<OwnSpeech>())
    , m_support(new MeetingSupport(this))
{
}

MeetingRecording::~MeetingRecording() = default;

void MeetingRecording::refreshSupport()
{
    // The empty lambda takes the task and drops it: nobody waits here, and the answer is read
    // later through isSupported().
    [](QCoro::Task<bool>) {}(m_support->refresh());
}

MeetingTranscriptionFlow::Transcriber MeetingRecording::transcriber()
{
    // The callbacks capture this, so they must not be called after this object is gone. Whichever
    // runs first creates the transcriber.
    return {
        [this](CancelTokenPtr cancel) { return recorder().start(std::move(cancel)); },
        [this] { return recorder().stop(); },
        [this] { return recorder().segments(); },
        [this] { return recorder().elapsed(); },
    };
}

MeetingTranscriptionFlow::Pill MeetingRecording::pill()
{
    auto& pill = YorbTranscriptionPillController::shared();
    return {
        [&pill](std::function<void()> onStop) { pill.show(std::move(onStop)); },
        [&pill] { pill.hide(); },
        [&pill](double seconds) { pill.state().setElapsed(seconds); },
    };
}

std::function<bool()> MeetingRecording::isSupported() const
{
    // The captured pointer is a child of this object and dies with it.
    return [support = m_support] { return support->available(); };
}

YorbMeetingTranscriber& MeetingRecording::recorder()
{
    // The transcriber gets a raw pointer to m_ownSpeech, which is declared earlier and so
    // destroyed later.
    if (!m_transcriber)
        m_transcriber = std::make_unique<YorbMeetingTranscriber>(
            YorbMeetingTranscriber::systemDependencies(m_ownSpeech.get(), m_log));
    return *m_transcriber;
}

} // namespace kolvi
