/*
 * Converts a transcript segment to a JSON object and back, storing the speaker by its raw value;
 * reading gives either a complete segment or none.
 */
#include "meetings/MeetingSegment.h"

#include "platform/RecordCodec.h"

namespace kolvi {

namespace {
const QString kId = QStringLiteral("id");
const QString kSpeaker = QStringLiteral("speaker");
const QString kText = QStringLiteral("text");
const QString kOffset = QStringLiteral("offset");
} // namespace

QJsonObject MeetingSegment::toJson() const
{
    return {{kId, RecordCodec::encodeUuid(id)}, {kSpeaker, rawValue(speaker)}, {kText, text}, {kOffset, offset}};
}

std::optional<MeetingSegment> MeetingSegment::fromJson(const QJsonObject& object)
{
    const auto id = RecordCodec::decodeUuid(object.value(kId));
    // A missing or non-string speaker becomes an empty string here, which is no known raw value,
    // so it is refused below.
    const auto speaker = meetingSpeakerFromRawValue(object.value(kSpeaker).toString());
    const QJsonValue text = object.value(kText);
    const QJsonValue offset = object.value(kOffset);
    // Text needs its own type check, because toString would turn a missing value into an empty
    // string. isDouble holds for any JSON number, so an offset written as 12 is read as well.
    if (!id || !speaker || !text.isString() || !offset.isDouble())
        return std::nullopt;
    return MeetingSegment{*id, *speaker, text.toString(), offset.toDouble()};
}

} // namespace kolvi
