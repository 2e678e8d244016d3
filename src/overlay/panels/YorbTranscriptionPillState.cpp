/*
 * Holds the pill's presented flag and elapsed seconds, announces writes through signals, and
 * formats seconds as clock text.
 */
#include "overlay/panels/YorbTranscriptionPillState.h"

#include <cmath>

namespace kolvi {

void YorbTranscriptionPillState::setPresented(bool presented)
{
    // Signals on every call, even when the flag stays the same, so listeners must cope with
    // repeats.
    m_isPresented = presented;
    emit isPresentedChanged();
}

void YorbTranscriptionPillState::setElapsed(double seconds)
{
    if (seconds == m_elapsed)
        return;
    m_elapsed = seconds;
    emit elapsedChanged();
}

QString YorbTranscriptionPillState::elapsedText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // The cast drops the fraction instead of rounding: 59.9 shows as 0:59, and 3725 as 1:02:05.
    const auto whole = static_cast<long long>(seconds);
    const auto twoDigits = [](long long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (whole < 3600)
        return QString::number(whole / 60) + QLatin1Char(':') + twoDigits(whole % 60);
    return QString::number(whole / 3600) + QLatin1Char(':') + twoDigits(whole % 3600 / 60) + QLatin1Char(':')
        + twoDigits(whole % 60);
}

} // namespace kolvi
