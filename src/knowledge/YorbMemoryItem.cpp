/*
 * Converts one remembered fact to and from its JSON object. The id and the date pass through
 * RecordCodec in both directions, so their stored form is decided there and not here.
 */
#include "knowledge/YorbMemoryItem.h"

#include "platform/RecordCodec.h"

namespace kolvi {

namespace {
const QString kId = QStringLiteral("id");
const QString kText = QStringLiteral("text");
const QString kAppBundleID = QStringLiteral("appBundleID");
const QString kCreatedAt = QStringLiteral("createdAt");
} // namespace

QJsonObject YorbMemoryItem::toJson() const
{
    QJsonObject object{
        {kId, RecordCodec::encodeUuid(id)}, {kText, text}, {kCreatedAt, RecordCodec::encodeDate(createdAt)}};
    // A general fact has no application key at all. An empty string would be read back as an
    // application and would keep the fact out of other applications' prompts.
    if (appBundleID)
        object.insert(kAppBundleID, *appBundleID);
    return object;
}

std::optional<YorbMemoryItem> YorbMemoryItem::fromJson(const QJsonObject& object)
{
    const auto id = RecordCodec::decodeUuid(object.value(kId));
    const QJsonValue text = object.value(kText);
    const QJsonValue app = object.value(kAppBundleID);
    const auto createdAt = RecordCodec::decodeDate(object.value(kCreatedAt));
    // One bad field rejects the whole fact; no id or date is made up to rescue it.
    if (!id || !text.isString() || !RecordCodec::isAbsentOr(app, QJsonValue::String) || !createdAt)
        return std::nullopt;
    return YorbMemoryItem{*id, text.toString(), RecordCodec::optionalString(app), *createdAt};
}

} // namespace kolvi
