/*
 * Takes the test desktop's sound devices away for the lifetime of an object by unloading their
 * sound server modules through pactl. The constructor notes each module it unloads with its
 * arguments, and the destructor loads those again and restores the default devices. A failure is
 * kept as text rather than thrown, so the destructor still puts back whatever was removed before
 * it.
 */
#include "support/UnpluggedSoundDevices.h"

#include <QProcess>

namespace kolvi::test {

namespace {

// The test desktop's devices, as scripts/test-desktop loads them: its speaker, its microphone.
const QString speakerModule = QStringLiteral("module-null-sink");
const QString microphoneModule = QStringLiteral("module-pipe-source");

// Runs pactl; its output, or nothing when it failed.
std::optional<QString> pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // A failed start, a timeout, a crash and a non-zero exit code all count as failure.
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

UnpluggedSoundDevices::UnpluggedSoundDevices(Devices devices)
{
    QStringList deviceModules{microphoneModule};
    if (devices == Devices::speakerAndMicrophone)
        deviceModules.prepend(speakerModule);
    const std::optional<QString> modules =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    if (!modules) {
        m_failure = QStringLiteral("pactl can't list the sound server's modules");
        return;
    }
    for (const QString& line : modules->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Fields are separated by tabs: index, module name, arguments. Lines with fewer than three
        // are passed over.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 3 || !deviceModules.contains(fields[1]))
            continue;
        if (!pactl({QStringLiteral("unload-module"), fields[0]})) {
            m_failure = QStringLiteral("pactl can't unload ") + fields[1];
            return;
        }
        // Noted only after the unload succeeded, so the destructor doesn't load a second copy of a
        // module that is still there.
        m_unloaded.append({fields[1], fields[2].trimmed()});
    }
    // When both devices are wanted and one was loaded, the sizes are 1 and 2 and the failure is
    // set.
    if (m_unloaded.size() != deviceModules.size())
        m_failure = QStringLiteral("the sound server lacks some of these devices: ")
            + deviceModules.join(QStringLiteral(", ")) + QStringLiteral("\n") + *modules;
}

UnpluggedSoundDevices::~UnpluggedSoundDevices()
{
    for (const Module& module : m_unloaded) {
        QStringList arguments{QStringLiteral("load-module"), module.name};
        // Each argument must be a separate word for pactl, so a value containing a space would not
        // survive the split.
        arguments += module.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        (void)pactl(arguments);
    }
    // The devices the desktop makes the defaults.
    (void)pactl({QStringLiteral("set-default-sink"), QStringLiteral("speaker")});
    (void)pactl({QStringLiteral("set-default-source"), QStringLiteral("vmic")});
}

} // namespace kolvi::test
