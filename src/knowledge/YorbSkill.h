#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace kolvi {

// A reusable instruction the user taught the companion, written in the panel or installed from the
// online library.
struct YorbSkill {
    QUuid id;
    // Heads the skill in the prompt.
    QString name;
    // One line, for lists.
    QString summary;
    // When the model should apply it.
    QString whenToUse;
    QString instructions;
    // One of the library's categories.
    QString category;
    QString iconSystemName;
    // Only active skills go into the prompt.
    bool isActive = false;
    QDateTime createdAt;
    // Last switch or edit.
    QDateTime updatedAt;
    std::optional<QString> authorName;
    // The library skill it was installed from; none for a skill written here.
    std::optional<QString> remoteID;
    // The library's install count when it was installed.
    std::optional<qint64> usageCount;

    QJsonObject toJson() const;
    // None when one of the first ten keys is missing or of the wrong type, or an optional one holds
    // a value of the wrong type.
    static std::optional<YorbSkill> fromJson(const QJsonObject& object);

    friend bool operator==(const YorbSkill&, const YorbSkill&) = default;
};

} // namespace kolvi
