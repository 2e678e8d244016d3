/*
 * Converts a stored skill to and from JSON. Ten keys are always written and must all be readable
 * again; the author, remote id and usage count are written only when set. As in the other records,
 * fromJson checks everything before it builds the struct, and one bad value drops the skill rather
 * than filling in a default. Keys it doesn't know are ignored and so are lost when the skill is
 * written again.
 */
#include "knowledge/YorbSkill.h"

#include "platform/JsonInteger.h"
#include "platform/RecordCodec.h"

#include <algorithm>
#include <array>

namespace kolvi {

namespace {

// These names are the stored format: renaming a required one makes existing skills unreadable.
// They are camel-case, unlike the library's, so a CatalogSkill object with "when_to_use" can't be
// read here.
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kSummary = QStringLiteral("summary");
const QString kWhenToUse = QStringLiteral("whenToUse");
const QString kInstructions = QStringLiteral("instructions");
const QString kCategory = QStringLiteral("category");
const QString kIconSystemName = QStringLiteral("iconSystemName");
const QString kIsActive = QStringLiteral("isActive");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kAuthorName = QStringLiteral("authorName");
const QString kRemoteID = QStringLiteral("remoteID");
const QString kUsageCount = QStringLiteral("usageCount");

} // namespace

QJsonObject YorbSkill::toJson() const
{
    QJsonObject object{
        {kId, RecordCodec::encodeUuid(id)},
        {kName, name},
        {kSummary, summary},
        {kWhenToUse, whenToUse},
        {kInstructions, instructions},
        {kCategory, category},
        {kIconSystemName, iconSystemName},
        {kIsActive, isActive},
        {kCreatedAt, RecordCodec::encodeDate(createdAt)},
        {kUpdatedAt, RecordCodec::encodeDate(updatedAt)},
    };
    if (authorName)
        object.insert(kAuthorName, *authorName);
    if (remoteID)
        object.insert(kRemoteID, *remoteID);
    if (usageCount)
        object.insert(kUsageCount, *usageCount);
    return object;
}

std::optional<YorbSkill> YorbSkill::fromJson(const QJsonObject& object)
{
    const auto id = RecordCodec::decodeUuid(object.value(kId));
    const auto createdAt = RecordCodec::decodeDate(object.value(kCreatedAt));
    const auto updatedAt = RecordCodec::decodeDate(object.value(kUpdatedAt));
    const std::array textKeys{kName, kSummary, kWhenToUse, kInstructions, kCategory, kIconSystemName};
    // Checks only that each value is text; an empty summary or category is accepted.
    const bool textsPresent = std::all_of(textKeys.begin(), textKeys.end(),
                                          [&object](const QString& key) { return object.value(key).isString(); });
    const QJsonValue usageCount = object.value(kUsageCount);
    const std::optional<qint64> count = JsonInteger::read(usageCount);
    // Asking isAbsentOr for Null lets through just a missing or null count. Any other value must
    // have been read as an integer above, so a count held as text rejects the skill instead of
    // passing as none.
    const bool optionalsValid = RecordCodec::isAbsentOr(object.value(kAuthorName), QJsonValue::String)
        && RecordCodec::isAbsentOr(object.value(kRemoteID), QJsonValue::String)
        && (RecordCodec::isAbsentOr(usageCount, QJsonValue::Null) || count);
    // isActive must be a real boolean. toBool alone would turn a missing or mistyped value into
    // false and quietly switch the skill off.
    if (!id || !createdAt || !updatedAt || !textsPresent || !object.value(kIsActive).isBool() || !optionalsValid)
        return std::nullopt;
    // Filled by position in the order of the struct's fields. The six texts in a row, and the two
    // dates after isActive, would compile just as well if swapped, so change this list and the
    // header together.
    return YorbSkill{
        *id,
        object.value(kName).toString(),
        object.value(kSummary).toString(),
        object.value(kWhenToUse).toString(),
        object.value(kInstructions).toString(),
        object.value(kCategory).toString(),
        object.value(kIconSystemName).toString(),
        object.value(kIsActive).toBool(),
        *createdAt,
        *updatedAt,
        RecordCodec::optionalString(object.value(kAuthorName)),
        RecordCodec::optionalString(object.value(kRemoteID)),
        count,
    };
}

} // namespace kolvi
