#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kolvi {

// One past exchange of a conversation: what the user said and what the assistant answered, with
// an optional image on the user's side. Stored as JSON wherever a list of turns is kept.
struct ConversationTurn {
    QString userTranscript;
    QString assistantResponse;
    std::optional<QByteArray> attachedImageData;

    // "attachedImageData" is left out when there is no image, never written as null.
    QJsonObject toJson() const;
    // None when a required string is missing or mistyped, or the image is not valid base64.
    static std::optional<ConversationTurn> fromJson(const QJsonObject& object);

    // An absent image never equals a present one, even an empty one.
    friend bool operator==(const ConversationTurn&, const ConversationTurn&) = default;
};

} // namespace kolvi
