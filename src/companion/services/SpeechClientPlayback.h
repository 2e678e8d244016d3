#pragma once

#include "companion/services/SpeechPlayback.h"

namespace kolvi {

class CompanionClients;

// The speech service's client as the coordinator's speech playback; the client is made on first use.
class SpeechClientPlayback : public SpeechPlayback {
public:
    explicit SpeechClientPlayback(CompanionClients& clients);

    QCoro::Task<Result<>> speak(QString text, CancelTokenPtr cancel) override;
    void stop() override;
    bool hasPlayer() const override;
    bool isPlaying() const override;
    double duration() const override;

private:
    CompanionClients& m_clients;
};

} // namespace kolvi
