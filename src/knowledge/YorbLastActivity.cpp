/*
 * Converts the last activity to and from the JSON object that YorbSessionState stores, refusing an
 * object with a bad field as a whole.
 */
#include "knowledge/YorbLastActivity.h"

#include "platform/RecordCodec.h"

namespace kolvi {

namespace {
const QString kSummary = QStringLiteral("summary");
const QString kAppBundleID = QStringLiteral("appBundleID");
const QString kRecordedAt = QStringLiteral("recordedAt");
} // namespace

QJsonObject YorbLastActivity::toJson() const
{
    QJsonObject object{{kSummary, summary}, {kRecordedAt, RecordCodec::encodeDate(recordedAt)}};
    // Without an application the key is left out rather than written as null; fromJson reads both
    // as none.
    if (appBundleID)
        object.insert(kAppBundleID, *appBundleID);
    return object;
}

std::optional<YorbLastActivity> YorbLastActivity::fromJson(const QJsonObject& object)
{
    const QJsonValue summary = object.value(kSummary);
    const QJsonValue app = object.value(kAppBundleID);
    const auto recordedAt = RecordCodec::decodeDate(object.value(kRecordedAt));
    // The application may be missing, but a record without a readable time is useless, because its
    // age decides whether it is still offered.
    if (!summary.isString() || !RecordCodec::isAbsentOr(app, QJsonValue::String) || !recordedAt)
        return std::nullopt;
    return YorbLastActivity{summary.toString(), RecordCodec::optionalString(app), *recordedAt};
}

} // namespace kolvi
