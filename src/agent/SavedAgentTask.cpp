/*
 * Converts a saved task to and from the JSON object kept in the history file. Both directions use
 * the same six keys and the same codec for ids and dates, so a change to one needs the matching
 * change in the other.
 */
#include "agent/SavedAgentTask.h"

#include "platform/RecordCodec.h"

#include <QJsonArray>

namespace kolvi {

QJsonObject SavedAgentTask::toJson() const
{
    QJsonArray turns;
    for (const ConversationTurn& turn : history)
        turns.append(turn.toJson());
    return {{QStringLiteral("id"), RecordCodec::encodeUuid(id)},
            {QStringLiteral("title"), title},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("createdAt"), RecordCodec::encodeDate(createdAt)},
            {QStringLiteral("updatedAt"), RecordCodec::encodeDate(updatedAt)},
            {QStringLiteral("history"), turns}};
}

std::optional<SavedAgentTask> SavedAgentTask::fromJson(const QJsonObject& object)
{
    const auto id = RecordCodec::decodeUuid(object.value(QStringLiteral("id")));
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue summary = object.value(QStringLiteral("summary"));
    const auto createdAt = RecordCodec::decodeDate(object.value(QStringLiteral("createdAt")));
    const auto updatedAt = RecordCodec::decodeDate(object.value(QStringLiteral("updatedAt")));
    const QJsonValue history = object.value(QStringLiteral("history"));
    // Everything is tested before the optionals are dereferenced below. Empty strings and an empty
    // history array pass; a missing key gives an undefined value, which fails the type tests.
    if (!id || !title.isString() || !summary.isString() || !createdAt || !updatedAt || !history.isArray())
        return std::nullopt;
    SavedAgentTask task{*id, title.toString(), summary.toString(), *createdAt, *updatedAt, {}};
    for (const QJsonValue& value : history.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        auto turn = ConversationTurn::fromJson(value.toObject());
        // One unreadable exchange rejects the whole task, so a task is never loaded with a gap in
        // its conversation.
        if (!turn)
            return std::nullopt;
        task.history.append(std::move(*turn));
    }
    return task;
}

} // namespace kolvi
