/*
 * Counts our voice as sounding while at least one source is in a set that holds each source at
 * most once. Following a source subscribes to its changes and then reads its state, so one already
 * sounding counts at once.
 */
#include "speech/output/OwnSpeech.h"

#include "speech/output/ElevenLabsTTSClient.h"
#include "speech/output/SystemVoice.h"

namespace kolvi {

OwnSpeech::OwnSpeech(QObject* parent) : QObject(parent)
{
}

void OwnSpeech::follow(ElevenLabsTTSClient& client)
{
    connect(&client, &ElevenLabsTTSClient::playingChanged, this,
            [this, source = &client] { setSounding(source, source->isPlaying()); });
    setSounding(&client, client.isPlaying());
}

void OwnSpeech::follow(SystemVoice& voice)
{
    connect(&voice, &SystemVoice::speakingChanged, this,
            [this, source = &voice] { setSounding(source, source->isSpeaking()); });
    setSounding(&voice, voice.isSpeaking());
}

void OwnSpeech::setSounding(const QObject* source, bool sounding)
{
    const bool wasSpeaking = isSpeaking();
    if (sounding && !m_sounding.contains(source)) {
        m_sounding.insert(source);
        // A source destroyed while sounding leaves the set here, else isSpeaking() would stay true
        // for good.
        connect(source, &QObject::destroyed, this, [this, source] { setSounding(source, false); });
    } else if (!sounding && m_sounding.remove(source)) {
        disconnect(source, &QObject::destroyed, this, nullptr);
    }
    if (isSpeaking() != wasSpeaking)
        emit speakingChanged();
}

} // namespace kolvi
