/*
 * Converts a library skill between its JSON object and CatalogSkill. Reading is all or nothing:
 * fromJson checks every key it knows first and builds the struct only when all of them pass, so a
 * caller never gets a half-filled skill. An optional key that is null reads the same as one that
 * is missing, and toJson then leaves it out, so a null doesn't survive a round trip. Keys not
 * named here are ignored.
 */
#include "knowledge/CatalogSkill.h"

#include "platform/JsonInteger.h"
#include "platform/RecordCodec.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace kolvi {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kSummary = QStringLiteral("summary");
const QString kWhenToUse = QStringLiteral("when_to_use");
const QString kInstructions = QStringLiteral("instructions");
const QString kCategory = QStringLiteral("category");
const QString kIcon = QStringLiteral("icon");
const QString kBuiltFor = QStringLiteral("built_for");
const QString kGoodFor = QStringLiteral("good_for");
const QString kAuthorName = QStringLiteral("author_name");
const QString kUsageCount = QStringLiteral("usage_count");
const QString kIsTrending = QStringLiteral("is_trending");

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// An empty array passes, since all_of holds for no elements. The isArray test is needed for that
// same reason: toArray gives an empty array for a value of another type, which would pass too.
bool isTextList(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    return value.isArray()
        && std::all_of(array.begin(), array.end(), [](const QJsonValue& element) { return element.isString(); });
}

// Keeps an empty array apart from no array: the first gives an empty list, the second none. An
// element that isn't text would become an empty string here, so fromJson runs isTextList
// beforehand.
std::optional<QStringList> textList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue element : value.toArray())
        texts.append(element.toString());
    return texts;
}

} // namespace

std::optional<CatalogSkill> CatalogSkill::fromJson(const QJsonObject& object)
{
    const std::array requiredTexts{kId, kName, kSummary, kWhenToUse, kInstructions, kCategory, kIcon};
    // Only the type is tested, so an empty text counts as present. A missing key gives an
    // undefined value, which isn't a string and fails here as well.
    const bool requiredPresent = std::all_of(requiredTexts.begin(), requiredTexts.end(),
                                             [&object](const QString& key) { return object.value(key).isString(); });
    const QJsonValue goodFor = object.value(kGoodFor);
    const QJsonValue usageCount = object.value(kUsageCount);
    const std::optional<qint64> count = JsonInteger::read(usageCount);
    // An empty count alone doesn't tell a missing number from an unreadable one. Hence the pair of
    // tests: absent or null is fine, but a value that is there and gave no count rejects the whole
    // skill.
    const bool optionalsValid = RecordCodec::isAbsentOr(object.value(kBuiltFor), QJsonValue::String)
        && RecordCodec::isAbsentOr(object.value(kAuthorName), QJsonValue::String)
        && RecordCodec::isAbsentOr(object.value(kIsTrending), QJsonValue::Bool)
        && (isAbsent(goodFor) || isTextList(goodFor)) && (isAbsent(usageCount) || count);
    if (!requiredPresent || !optionalsValid)
        return std::nullopt;
    const QJsonValue trending = object.value(kIsTrending);
    // The values are matched to the fields by position, in the order the struct declares them. The
    // first seven are all QString, so swapping two of them, or two fields in the header, would
    // still compile and silently mix up the texts.
    return CatalogSkill{
        object.value(kId).toString(),
        object.value(kName).toString(),
        object.value(kSummary).toString(),
        object.value(kWhenToUse).toString(),
        object.value(kInstructions).toString(),
        object.value(kCategory).toString(),
        object.value(kIcon).toString(),
        RecordCodec::optionalString(object.value(kBuiltFor)),
        textList(goodFor),
        RecordCodec::optionalString(object.value(kAuthorName)),
        count,
        trending.isBool() ? std::optional(trending.toBool()) : std::nullopt,
    };
}

QJsonObject CatalogSkill::toJson() const
{
    QJsonObject object{
        {kId, id},
        {kName, name},
        {kSummary, summary},
        {kWhenToUse, whenToUse},
        {kInstructions, instructions},
        {kCategory, category},
        {kIcon, icon},
    };
    // Optional fields are written only when set. A set but empty value is still written, so an
    // empty goodFor goes out as [] and comes back as an empty list, not as none.
    if (builtFor)
        object.insert(kBuiltFor, *builtFor);
    if (goodFor)
        object.insert(kGoodFor, QJsonArray::fromStringList(*goodFor));
    if (authorName)
        object.insert(kAuthorName, *authorName);
    if (usageCount)
        object.insert(kUsageCount, *usageCount);
    if (isTrending)
        object.insert(kIsTrending, *isTrending);
    return object;
}

} // namespace kolvi
