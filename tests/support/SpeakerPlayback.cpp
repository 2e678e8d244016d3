/*
 * Synthesises the text to a WAV file with espeak-ng, then plays that file with paplay, blocking
 * the caller until both have finished.
 */
#include "support/SpeakerPlayback.h"

#include <QProcess>

namespace kolvi::test {

std::optional<QString> playIntoSpeaker(const QString& text, const QString& folder)
{
    const QString wav = folder + QStringLiteral("/others.wav");
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wav, text});
    // The wait also returns false when the program couldn't start; the message then carries no
    // error output.
    if (!espeak.waitForFinished(30'000) || espeak.exitCode() != 0)
        return QStringLiteral("espeak-ng failed: ") + QString::fromLocal8Bit(espeak.readAllStandardError());
    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {QStringLiteral("--device=speaker"), wav});
    if (!paplay.waitForFinished(60'000) || paplay.exitCode() != 0)
        return QStringLiteral("paplay failed: ") + QString::fromLocal8Bit(paplay.readAllStandardError());
    return std::nullopt;
}

} // namespace kolvi::test
