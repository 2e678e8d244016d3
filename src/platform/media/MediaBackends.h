#pragma once

#include "platform/media/MediaPlayback.h"
#include "platform/media/PulseCalls.h"
#include "platform/media/SoundInput.h"
#include "platform/media/SpeechSynthesis.h"

#include <QByteArray>

#include <functional>
#include <memory>

class QAudioFormat;
class QObject;

namespace kolvi {

// What the program asks of the sound server and the system voice. It lives in a library of its own,
// loaded when first needed (MediaLibrary), so that the media framework and the sound server's client
// cost nothing at start.
class MediaBackends {
public:
    virtual ~MediaBackends() = default;

    // name only tells the decoder what kind of data audio holds ("speech.mp3"); it may be empty.
    virtual std::unique_ptr<MediaPlayback> makePlayback(const QByteArray& audio, const QString& name,
                                                        MediaPlayback::Events events) = 0;
    // The first of these calls waits for the sound server.
    virtual bool hasDefaultInput() = 0;
    // Null when the default input can't be opened in that format. Waits for the sound server.
    virtual std::unique_ptr<SoundInput> openDefaultInput(const QAudioFormat& format) = 0;
    // Calls onChange on context's thread whenever the server's inputs change (one comes, one goes,
    // another becomes the default). Ends with context.
    virtual void followInputChanges(QObject* context, std::function<void()> onChange) = 0;
    virtual SpeechSynthesis& speechSynthesis() = 0;
    virtual const PulseCalls& pulse() = 0;
};

} // namespace kolvi
