#include "companion/services/SpeechClientPlayback.h"

#include "speech/output/ElevenLabsTTSClient.h"

namespace kolvi {

SpeechClientPlayback::SpeechClientPlayback(std::function<ElevenLabsTTSClient&()> client) : m_client(std::move(client))
{
}

QCoro::Task<Result<>> SpeechClientPlayback::speak(QString text, CancelTokenPtr cancel)
{
    return m_client().speak(std::move(text), std::move(cancel));
}

void SpeechClientPlayback::stop()
{
    m_client().stop();
}

bool SpeechClientPlayback::hasPlayer() const
{
    return m_client().hasAudioPlayer();
}

bool SpeechClientPlayback::isPlaying() const
{
    return m_client().isPlaying();
}

double SpeechClientPlayback::duration() const
{
    return m_client().duration();
}

} // namespace kolvi
