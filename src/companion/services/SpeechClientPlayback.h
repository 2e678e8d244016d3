#pragma once

#include "companion/services/SpeechPlayback.h"

#include <functional>

namespace kolvi {

class ElevenLabsTTSClient;

// The speech service's client as the coordinator's speech playback; the client is made on first use.
class SpeechClientPlayback : public SpeechPlayback {
public:
    explicit SpeechClientPlayback(std::function<ElevenLabsTTSClient&()> client);

    QCoro::Task<Result<>> speak(QString text, CancelTokenPtr cancel) override;
    void stop() override;
    bool hasPlayer() const override;
    bool isPlaying() const override;
    double duration() const override;

private:
    std::function<ElevenLabsTTSClient&()> m_client;
};

} // namespace kolvi
