/*
 * Builds the JSON messages a turn exchanges with the model and reads the mission tag out of its
 * text. The history and the current request become the opening list; after a reply, its blocks,
 * text and tool calls are packed into one assistant message to append. Nothing is kept between
 * calls.
 */
#include "agent/AgentMessages.h"

namespace kolvi {

namespace {

QJsonObject message(const QString& role, const QJsonValue& content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

} // namespace

QJsonObject AgentMessages::textBlock(const QString& text)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

QJsonObject AgentMessages::imageBlock(const QByteArray& data, const QString& mediaType)
{
    const QJsonObject source{{QStringLiteral("type"), QStringLiteral("base64")},
                             {QStringLiteral("media_type"), mediaType},
                             {QStringLiteral("data"), QString::fromLatin1(data.toBase64())}};
    return {{QStringLiteral("type"), QStringLiteral("image")}, {QStringLiteral("source"), source}};
}

QString AgentMessages::mediaType(const QByteArray& data)
{
    // Anything without the signature, empty data too, is called JPEG.
    return data.startsWith(QByteArray("\x89PNG", 4)) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

QJsonArray AgentMessages::buildInitialMessages(const QList<ConversationTurn>& conversationHistory,
                                               const QList<LabeledImage>& images, const QString& userTranscript)
{
    QJsonArray messages;
    // Each past turn adds a user message and then an assistant one, so the roles alternate and the
    // current request can follow as the last user message.
    for (const ConversationTurn& turn : conversationHistory) {
        // Only a turn with an image needs a list of blocks; without one the content is a plain
        // string.
        if (turn.attachedImageData) {
            const QJsonArray blocks{imageBlock(*turn.attachedImageData, mediaType(*turn.attachedImageData)),
                                    textBlock(QStringLiteral("📱 Phone scan image")), textBlock(turn.userTranscript)};
            messages.append(message(QStringLiteral("user"), blocks));
        } else {
            messages.append(message(QStringLiteral("user"), turn.userTranscript));
        }
        messages.append(message(QStringLiteral("assistant"), turn.assistantResponse));
    }
    QJsonArray blocks;
    // Each label comes right after its own image, and the request itself comes after all of them.
    for (const LabeledImage& image : images) {
        blocks.append(imageBlock(image.data, mediaType(image.data)));
        blocks.append(textBlock(image.label));
    }
    blocks.append(textBlock(userTranscript));
    messages.append(message(QStringLiteral("user"), blocks));
    return messages;
}

QJsonObject AgentMessages::buildAssistantMessage(const QString& text, const QList<AgentParsedToolCall>& toolCalls,
                                                 const QList<QJsonObject>& replayBlocks)
{
    QJsonArray blocks;
    // Replayed blocks go in first and unchanged, then the text, then the calls in their given
    // order. An empty text adds no block, so a reply of calls alone holds no blank one.
    for (const QJsonObject& block : replayBlocks)
        blocks.append(block);
    if (!text.isEmpty())
        blocks.append(textBlock(text));
    for (const AgentParsedToolCall& call : toolCalls) {
        blocks.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("tool_use")},
                                  {QStringLiteral("id"), call.toolUseID},
                                  {QStringLiteral("name"), call.toolName},
                                  {QStringLiteral("input"), call.inputJSON}});
    }
    return message(QStringLiteral("assistant"), blocks);
}

std::optional<QString> AgentMessages::extractMission(const QString& text)
{
    static const QString opening = QStringLiteral("[MISSION:");
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        return std::nullopt;
    // In "[MISSION: Fix tests] ok" the label starts at 9 and the bracket is at 19, so the ten
    // characters between are trimmed to "Fix tests".
    const qsizetype labelStart = start + opening.size();
    // The first closing bracket ends the label, so a label can't contain one. Only the first tag
    // counts: if it is blank, a later one isn't looked for.
    const qsizetype end = text.indexOf(QLatin1Char(']'), labelStart);
    if (end < 0)
        return std::nullopt;
    const QString label = text.mid(labelStart, end - labelStart).trimmed();
    if (label.isEmpty())
        return std::nullopt;
    return label;
}

} // namespace kolvi
