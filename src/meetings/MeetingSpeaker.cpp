/*
 * Maps each speaker to its stored text and back; the comparison is exact, so "You" is not
 * recognized.
 */
#include "meetings/MeetingSpeaker.h"

namespace kolvi {

QString rawValue(MeetingSpeaker speaker)
{
    return speaker == MeetingSpeaker::you ? QStringLiteral("you") : QStringLiteral("others");
}

std::optional<MeetingSpeaker> meetingSpeakerFromRawValue(const QString& raw)
{
    if (raw == QLatin1String("you"))
        return MeetingSpeaker::you;
    if (raw == QLatin1String("others"))
        return MeetingSpeaker::others;
    return std::nullopt;
}

} // namespace kolvi
