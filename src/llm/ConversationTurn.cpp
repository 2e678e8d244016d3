/*
 * Converts a conversation turn to and from its stored JSON form. Both directions use the same key
 * constants, so changing one makes turns stored earlier unreadable or drops their image.
 */
#include "llm/ConversationTurn.h"

#include "platform/RecordCodec.h"

namespace kolvi {

namespace {
const QString kUserTranscript = QStringLiteral("userTranscript");
const QString kAssistantResponse = QStringLiteral("assistantResponse");
const QString kAttachedImageData = QStringLiteral("attachedImageData");
} // namespace

QJsonObject ConversationTurn::toJson() const
{
    QJsonObject object{{kUserTranscript, userTranscript}, {kAssistantResponse, assistantResponse}};
    if (attachedImageData)
        object.insert(kAttachedImageData, RecordCodec::encodeData(*attachedImageData));
    return object;
}

std::optional<ConversationTurn> ConversationTurn::fromJson(const QJsonObject& object)
{
    const QJsonValue user = object.value(kUserTranscript);
    const QJsonValue assistant = object.value(kAssistantResponse);
    if (!user.isString() || !assistant.isString())
        return std::nullopt;
    ConversationTurn turn{user.toString(), assistant.toString(), std::nullopt};
    // A missing image and an explicit null both mean a turn without one, although toJson writes no
    // null.
    const QJsonValue image = object.value(kAttachedImageData);
    if (image.isUndefined() || image.isNull())
        return turn;
    // An image that is there but cannot be decoded rejects the whole turn, rather than quietly
    // returning it without its image.
    turn.attachedImageData = RecordCodec::decodeData(image);
    if (!turn.attachedImageData)
        return std::nullopt;
    return turn;
}

} // namespace kolvi
