#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kolvi::test {

// Takes the test desktop's sound devices away from its sound server, as when a headset is pulled
// out, and puts them back as they were (the same modules, the same defaults) when the object goes.
// The server itself stays.
class UnpluggedSoundDevices {
public:
    enum class Devices { speakerAndMicrophone, microphone };

    explicit UnpluggedSoundDevices(Devices devices = Devices::speakerAndMicrophone);
    ~UnpluggedSoundDevices();
    UnpluggedSoundDevices(const UnpluggedSoundDevices&) = delete;
    UnpluggedSoundDevices& operator=(const UnpluggedSoundDevices&) = delete;

    // Why the devices couldn't be taken away; nothing when they are gone.
    const std::optional<QString>& failure() const { return m_failure; }

private:
    struct Module {
        QString name;
        QString arguments;
    };

    QList<Module> m_unloaded;
    std::optional<QString> m_failure;
};

} // namespace kolvi::test
