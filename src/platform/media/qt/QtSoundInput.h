#pragma once

#include "platform/media/SoundInput.h"

#include <QAudioSource>

#include <memory>

namespace kolvi {

class QtSoundInput : public SoundInput {
public:
    // Null when the default input can't be opened in format.
    static std::unique_ptr<QtSoundInput> open(const QAudioDevice& device, const QAudioFormat& format);

    QIODevice* device() override { return m_device; }
    void stop() override { m_source.stop(); }

private:
    QtSoundInput(const QAudioDevice& device, const QAudioFormat& format) : m_source(device, format) { }

    QAudioSource m_source;
    QIODevice* m_device = nullptr;
};

} // namespace kolvi
