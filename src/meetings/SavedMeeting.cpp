/*
 * Converts a finished meeting to JSON and back. Both directions share the key names below and
 * leave ids, dates and lists to RecordCodec. Reading is all or nothing: a meeting is returned only
 * when each required value could be decoded.
 */
#include "meetings/SavedMeeting.h"

#include "platform/RecordCodec.h"

namespace kolvi {

namespace {
// These names are the stored format: if one changes, meetings saved under the old name no longer
// read.
const QString kId = QStringLiteral("id");
const QString kTitle = QStringLiteral("title");
const QString kSummary = QStringLiteral("summary");
const QString kActionItems = QStringLiteral("actionItems");
const QString kStartedAt = QStringLiteral("startedAt");
const QString kEndedAt = QStringLiteral("endedAt");
const QString kSegments = QStringLiteral("segments");
} // namespace

QJsonObject SavedMeeting::toJson() const
{
    QJsonObject object{
        {kId, RecordCodec::encodeUuid(id)},
        {kTitle, title},
        {kSummary, summary},
        {kStartedAt, RecordCodec::encodeDate(startedAt)},
        {kEndedAt, RecordCodec::encodeDate(endedAt)},
        {kSegments, RecordCodec::encodeList(segments)},
    };
    // Without a list the key is left out, while an empty list is written as one, so the difference
    // survives saving and loading.
    if (actionItems)
        object.insert(kActionItems, RecordCodec::encodeList(*actionItems));
    return object;
}

std::optional<SavedMeeting> SavedMeeting::fromJson(const QJsonObject& object)
{
    const auto id = RecordCodec::decodeUuid(object.value(kId));
    const QJsonValue title = object.value(kTitle);
    const QJsonValue summary = object.value(kSummary);
    const QJsonValue items = object.value(kActionItems);
    const auto actionItems = RecordCodec::decodeList<MeetingActionItem>(items);
    const auto startedAt = RecordCodec::decodeDate(object.value(kStartedAt));
    const auto endedAt = RecordCodec::decodeDate(object.value(kEndedAt));
    const auto segments = RecordCodec::decodeList<MeetingSegment>(object.value(kSegments));
    // A missing or null list is accepted and leaves actionItems empty. One that is present but
    // can't be decoded fails the whole meeting instead of passing for a meeting without a list.
    const bool itemsReadable = items.isUndefined() || items.isNull() || actionItems;
    // Title and summary have to be strings, but may be empty.
    if (!id || !title.isString() || !summary.isString() || !itemsReadable || !startedAt || !endedAt || !segments)
        return std::nullopt;
    // The values follow the order in which the struct declares its members.
    return SavedMeeting{*id, title.toString(), summary.toString(), actionItems, *startedAt, *endedAt, *segments};
}

} // namespace kolvi
