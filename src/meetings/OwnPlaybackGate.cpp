/*
 * Closes a shared flag while the voice speaks and reopens it 300 ms after it stops.
 */
#include "meetings/OwnPlaybackGate.h"

#include "speech/output/OwnSpeech.h"

namespace kolvi {

OwnPlaybackGate::OwnPlaybackGate(OwnSpeech* speech, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_speech(speech)
    , m_clock(clock)
{
    if (!speech)
        return;
    connect(speech, &OwnSpeech::speakingChanged, this, &OwnPlaybackGate::follow);
    *m_open = !speech->isSpeaking();
}

void OwnPlaybackGate::follow()
{
    if (m_speech && m_speech->isSpeaking()) {
        // Otherwise a reopening still pending from the last speech would open the gate during this
        // one.
        m_reopening.cancel();
        *m_open = false;
        return;
    }
    m_reopening = m_clock.schedule(tail, this, [open = m_open] { *open = true; });
}

} // namespace kolvi
