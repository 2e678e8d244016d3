#pragma once

#include "platform/media/MediaBackends.h"

namespace kolvi {

// The media backends through Qt's media framework and speech synthesis. What may start the
// framework's backend first switches its device providers off (GStreamerDeviceProviders), when the
// framework would start anyway, so the program starts no sooner.
class QtMediaBackends : public MediaBackends {
public:
    std::unique_ptr<MediaPlayback> makePlayback(const QByteArray& audio, const QString& name,
                                                MediaPlayback::Events events) override;
    bool hasDefaultInput() override;
    std::unique_ptr<SoundInput> openDefaultInput(const QAudioFormat& format) override;
    void followInputChanges(QObject* context, std::function<void()> onChange) override;
    SpeechSynthesis& speechSynthesis() override;
    const PulseCalls& pulse() override;
};

} // namespace kolvi
