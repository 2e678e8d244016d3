#pragma once

#include "llm/ConversationTurn.h"
#include "llm/LabeledImage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace kolvi {

// The JSON bodies of the four request kinds of the chat route, with their prompt-cache marks.
class ClaudeRequestBodies {
public:
    static constexpr int textTurnMaxTokens = 8192;
    static constexpr int agentTurnMaxTokens = 16384;
    static constexpr int acknowledgmentMaxTokens = 64;
    static constexpr int meetingSummaryMaxTokens = 1024;
    // How many earlier turns the acknowledgment sees.
    static constexpr qsizetype acknowledgmentHistoryTurns = 2;

    static QJsonObject textTurn(const QString& model, const QList<LabeledImage>& images, const QString& systemPrompt,
                                const QList<ConversationTurn>& history, const QString& userPrompt);
    static QJsonObject agentTurn(const QString& model, const QString& systemPrompt, const QJsonArray& messages,
                                 const QJsonArray& tools);
    static QJsonObject acknowledgment(const QString& model, const QString& transcript,
                                      const QList<ConversationTurn>& recentHistory);
    static QJsonObject meetingSummary(const QString& model, const QString& transcript);

    // {"type": "image", "source": {"type": "base64", "media_type": ..., "data": ...}}; PNG when the
    // bytes carry the PNG signature, JPEG otherwise.
    static QJsonObject imageBlock(const QByteArray& image);
    // A copy of messages whose last message carries the cache mark on its last content block.
    static QJsonArray withCacheMarkOnLastMessage(QJsonArray messages);
};

} // namespace kolvi
