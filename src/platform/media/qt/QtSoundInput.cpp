/*
 * Starts a Qt audio source and returns it only when recording began; a failed start gives null and
 * destroys the source.
 */
#include "platform/media/qt/QtSoundInput.h"

namespace kolvi {

std::unique_ptr<QtSoundInput> QtSoundInput::open(const QAudioDevice& device, const QAudioFormat& format)
{
    std::unique_ptr<QtSoundInput> input(new QtSoundInput(device, format));
    input->m_device = input->m_source.start();
    if (!input->m_device || input->m_source.error() != QAudio::NoError)
        return nullptr;
    return input;
}

} // namespace kolvi
