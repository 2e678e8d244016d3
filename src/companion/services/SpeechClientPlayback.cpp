/*
 * Passes each playback call on to the speech client, which it asks CompanionClients for every time
 * instead of keeping it. That object is held by reference and must outlive this one. As the client
 * is made on first use, even a mere query may create it.
 */
#include "companion/services/SpeechClientPlayback.h"

#include "companion/services/CompanionClients.h"
#include "speech/output/ElevenLabsTTSClient.h"

namespace kolvi {

SpeechClientPlayback::SpeechClientPlayback(CompanionClients& clients) : m_clients(clients)
{
}

QCoro::Task<Result<>> SpeechClientPlayback::speak(QString text, CancelTokenPtr cancel)
{
    return m_clients.elevenLabsTTSClient().speak(std::move(text), std::move(cancel));
}

void SpeechClientPlayback::stop()
{
    m_clients.elevenLabsTTSClient().stop();
}

bool SpeechClientPlayback::hasPlayer() const
{
    return m_clients.elevenLabsTTSClient().hasAudioPlayer();
}

bool SpeechClientPlayback::isPlaying() const
{
    return m_clients.elevenLabsTTSClient().isPlaying();
}

double SpeechClientPlayback::duration() const
{
    return m_clients.elevenLabsTTSClient().duration();
}

} // namespace kolvi
