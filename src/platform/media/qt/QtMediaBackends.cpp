/*
 * Hands out the Qt implementations of the media interfaces and exports kolviMediaBackends, the C
 * symbol whose name MediaLibrary passes on. Each method that may start the media framework calls
 * switchOff() first, as the providers must be out before the backend starts; pulse() only collects
 * addresses and needs no such call.
 */
#include "platform/media/qt/QtMediaBackends.h"

#include "platform/media/qt/GStreamerDeviceProviders.h"
#include "platform/media/qt/QtMediaPlayback.h"
#include "platform/media/qt/QtSoundInput.h"
#include "platform/media/qt/SystemSynthesizer.h"

#include <QMediaDevices>

namespace kolvi {

std::unique_ptr<MediaPlayback> QtMediaBackends::makePlayback(const QByteArray& audio, const QString& name,
                                                             MediaPlayback::Events events)
{
    GStreamerDeviceProviders::switchOff();
    return std::make_unique<QtMediaPlayback>(audio, name, std::move(events));
}

bool QtMediaBackends::hasDefaultInput()
{
    GStreamerDeviceProviders::switchOff();
    return !QMediaDevices::defaultAudioInput().isNull();
}

std::unique_ptr<SoundInput> QtMediaBackends::openDefaultInput(const QAudioFormat& format)
{
    GStreamerDeviceProviders::switchOff();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return nullptr;
    return QtSoundInput::open(device, format);
}

void QtMediaBackends::followInputChanges(QObject* context, std::function<void()> onChange)
{
    GStreamerDeviceProviders::switchOff();
    // The QMediaDevices is a child of context and context is also the receiver, so both the object
    // and the connection end with it.
    QObject::connect(new QMediaDevices(context), &QMediaDevices::audioInputsChanged, context, std::move(onChange));
}

SpeechSynthesis& QtMediaBackends::speechSynthesis()
{
    // An engine of the system voice may play through the media framework.
    GStreamerDeviceProviders::switchOff();
    return SystemSynthesizer::instance();
}

const PulseCalls& QtMediaBackends::pulse()
{
    static const PulseCalls calls = [] {
        PulseCalls found;
#define KOLVI_PULSE_FIND(name) found.name = &::name;
        KOLVI_PULSE_CALLS(KOLVI_PULSE_FIND)
#undef KOLVI_PULSE_FIND
        return found;
    }();
    return calls;
}

} // namespace kolvi

extern "C" __attribute__((visibility("default"))) void* kolviMediaBackends()
{
    static kolvi::QtMediaBackends backends;
    // Cast to the interface before the pointer becomes void*: it may only be cast back to the type
    // it came from, and MediaLibrary knows only MediaBackends.
    return static_cast<kolvi::MediaBackends*>(&backends);
}
