/*
 * Builds request bodies as JSON objects from prompts, images and past turns; nothing here sends
 * them. Text and agent turns ask for a stream and put a cache mark on the system prompt, while the
 * two short requests go through shortRequest, with a plain system string and no stream flag.
 * Messages run from oldest to newest and end with the current user input, except in agentTurn,
 * which takes the caller's list as it stands apart from the cache mark.
 */
#include "llm/ClaudeRequestBodies.h"

#include "llm/ClaudePrompts.h"

namespace kolvi {

namespace {

QJsonObject ephemeralCacheMark()
{
    return {{QStringLiteral("type"), QStringLiteral("ephemeral")}};
}

QJsonObject textBlock(const QString& text)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

// content is a QJsonValue because a message holds either a plain string or an array of blocks.
QJsonObject message(const QString& role, const QJsonValue& content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// The system prompt as one text block carrying the cache mark.
QJsonArray cachedSystem(const QString& systemPrompt)
{
    QJsonObject block = textBlock(systemPrompt);
    block.insert(QStringLiteral("cache_control"), ephemeralCacheMark());
    return {block};
}

// Leaves out "stream", so the answer comes as one JSON document, the form ClaudeReplyParser reads.
QJsonObject shortRequest(const QString& model, int maxTokens, const QString& system, const QJsonArray& messages)
{
    return {{QStringLiteral("model"), model},
            {QStringLiteral("max_tokens"), maxTokens},
            {QStringLiteral("system"), system},
            {QStringLiteral("messages"), messages}};
}

} // namespace

QJsonObject ClaudeRequestBodies::imageBlock(const QByteArray& image)
{
    static constexpr QByteArrayView pngSignature("\x89PNG");
    // Only the first four bytes are looked at, so data in any other format is also labelled JPEG.
    const QString mediaType =
        image.startsWith(pngSignature) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
    // Base64 is pure ASCII, so the Latin-1 conversion loses nothing.
    const QJsonObject source{{QStringLiteral("type"), QStringLiteral("base64")},
                             {QStringLiteral("media_type"), mediaType},
                             {QStringLiteral("data"), QString::fromLatin1(image.toBase64())}};
    return {{QStringLiteral("type"), QStringLiteral("image")}, {QStringLiteral("source"), source}};
}

// Each past turn becomes a user and an assistant message. A turn with an image needs block
// content: the image, a caption, then the transcript; the others keep a plain string. The cache
// mark sits on the system prompt alone, not on the messages.
QJsonObject ClaudeRequestBodies::textTurn(const QString& model, const QList<LabeledImage>& images,
                                          const QString& systemPrompt, const QList<ConversationTurn>& history,
                                          const QString& userPrompt)
{
    QJsonArray messages;
    for (const ConversationTurn& turn : history) {
        // Tests for presence, not for bytes: an image that is present but empty still gets its
        // block.
        if (turn.attachedImageData) {
            messages.append(
                message(QStringLiteral("user"),
                        QJsonArray{imageBlock(*turn.attachedImageData), textBlock(QStringLiteral("📱 Phone scan image")),
                                   textBlock(turn.userTranscript)}));
        } else {
            messages.append(message(QStringLiteral("user"), turn.userTranscript));
        }
        messages.append(message(QStringLiteral("assistant"), turn.assistantResponse));
    }
    QJsonArray current;
    // Each label follows its own image, and the prompt comes after all pairs. Two images give five
    // blocks: image, label, image, label, prompt.
    for (const LabeledImage& image : images) {
        current.append(imageBlock(image.data));
        current.append(textBlock(image.label));
    }
    current.append(textBlock(userPrompt));
    messages.append(message(QStringLiteral("user"), current));

    return {{QStringLiteral("model"), model},
            {QStringLiteral("max_tokens"), textTurnMaxTokens},
            {QStringLiteral("stream"), true},
            {QStringLiteral("system"), cachedSystem(systemPrompt)},
            {QStringLiteral("messages"), messages}};
}

// Takes the array by value, so the caller's list stays unmarked and can grow from turn to turn
// without collecting old marks. A list whose last message cannot carry the mark comes back
// unchanged: no messages, a last entry that is no object, or content that is empty or of another
// type.
QJsonArray ClaudeRequestBodies::withCacheMarkOnLastMessage(QJsonArray messages)
{
    if (messages.isEmpty() || !messages.last().isObject())
        return messages;
    QJsonObject last = messages.last().toObject();
    const QJsonValue content = last.value(QStringLiteral("content"));
    if (content.isArray()) {
        QJsonArray blocks = content.toArray();
        const bool allObjects =
            std::all_of(blocks.begin(), blocks.end(), [](const QJsonValue& v) { return v.isObject(); });
        if (blocks.isEmpty() || !allObjects)
            return messages;
        QJsonObject lastBlock = blocks.last().toObject();
        lastBlock.insert(QStringLiteral("cache_control"), ephemeralCacheMark());
        // Qt's JSON values are copies, so the changed block must be written back into the array,
        // the array into the message and the message into the list; without one of these steps the
        // mark is lost.
        blocks.replace(blocks.size() - 1, lastBlock);
        last.insert(QStringLiteral("content"), blocks);
    } else if (content.isString() && !content.toString().isEmpty()) {
        // The mark belongs to a block, so string content is first turned into an array of one text
        // block with the same text.
        QJsonObject block = textBlock(content.toString());
        block.insert(QStringLiteral("cache_control"), ephemeralCacheMark());
        last.insert(QStringLiteral("content"), QJsonArray{block});
    } else {
        return messages;
    }
    messages.replace(messages.size() - 1, last);
    return messages;
}

// Marks two places for the cache: the system prompt and the end of the conversation so far.
QJsonObject ClaudeRequestBodies::agentTurn(const QString& model, const QString& systemPrompt,
                                           const QJsonArray& messages, const QJsonArray& tools)
{
    return {{QStringLiteral("model"), model}, {QStringLiteral("max_tokens"), agentTurnMaxTokens},
            {QStringLiteral("stream"), true}, {QStringLiteral("system"), cachedSystem(systemPrompt)},
            {QStringLiteral("tools"), tools}, {QStringLiteral("messages"), withCacheMarkOnLastMessage(messages)}};
}

QJsonObject ClaudeRequestBodies::acknowledgment(const QString& model, const QString& transcript,
                                                const QList<ConversationTurn>& recentHistory)
{
    QJsonArray messages;
    // With five turns, first is 3 and turns 3 and 4 are sent; with one turn, 1 - 2 is negative and
    // max lifts it to 0. The size is signed, so the subtraction cannot wrap.
    const qsizetype first = std::max<qsizetype>(0, recentHistory.size() - acknowledgmentHistoryTurns);
    for (qsizetype i = first; i < recentHistory.size(); ++i) {
        // Only the transcripts go along; an image attached to a recent turn is left out.
        messages.append(message(QStringLiteral("user"), recentHistory[i].userTranscript));
        messages.append(message(QStringLiteral("assistant"), recentHistory[i].assistantResponse));
    }
    messages.append(message(QStringLiteral("user"), transcript));
    return shortRequest(model, acknowledgmentMaxTokens, ClaudePrompts::acknowledgment, messages);
}

QJsonObject ClaudeRequestBodies::meetingSummary(const QString& model, const QString& transcript)
{
    return shortRequest(model, meetingSummaryMaxTokens, ClaudePrompts::meetingSummary,
                        QJsonArray{message(QStringLiteral("user"), transcript)});
}

} // namespace kolvi
