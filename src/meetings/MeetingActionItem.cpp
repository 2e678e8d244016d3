/*
 * Converts an action item to a JSON object and back, with the same three keys both ways.
 */
#include "meetings/MeetingActionItem.h"

#include "platform/RecordCodec.h"

namespace kolvi {

namespace {
// These keys are the stored form: items written under other names would no longer be read.
const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kIsDone = QStringLiteral("isDone");
} // namespace

QJsonObject MeetingActionItem::toJson() const
{
    return {{kId, RecordCodec::encodeUuid(id)}, {kText, text}, {kIsDone, isDone}};
}

std::optional<MeetingActionItem> MeetingActionItem::fromJson(const QJsonObject& object)
{
    const auto id = RecordCodec::decodeUuid(object.value(kId));
    const QJsonValue text = object.value(kText);
    const QJsonValue isDone = object.value(kIsDone);
    // A missing key yields an undefined value, which fails these type checks too. Empty text is
    // accepted, but a number in place of the boolean is not.
    if (!id || !text.isString() || !isDone.isBool())
        return std::nullopt;
    return MeetingActionItem{*id, text.toString(), isDone.toBool()};
}

} // namespace kolvi
