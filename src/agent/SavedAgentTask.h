#pragma once

#include "llm/ConversationTurn.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kolvi {

// One agent task kept in the task history: what it was called, what it did and its last exchanges.
struct SavedAgentTask {
    QUuid id;
    QString title;
    // Replaced on every continued exchange.
    QString summary;
    QDateTime createdAt;
    QDateTime updatedAt;
    // Oldest first.
    QList<ConversationTurn> history;

    QJsonObject toJson() const;
    // None when any of the six keys is missing or of the wrong type, or an exchange is unreadable.
    static std::optional<SavedAgentTask> fromJson(const QJsonObject& object);

    friend bool operator==(const SavedAgentTask&, const SavedAgentTask&) = default;
};

} // namespace kolvi
