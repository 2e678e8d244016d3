#pragma once

#include "llm/ConversationTurn.h"
#include "llm/LabeledImage.h"
#include "platform/CancelToken.h"
#include "tools/framework/YorbToolMode.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kolvi {

// One agent turn as the companion hands it to the agent: what the model sees, the tools it may use,
// and the callbacks through which the loop reports back while it runs. Filled by name.
struct AgentInteractionRequest {
    QList<LabeledImage> images{};
    QString systemPrompt{};
    QList<ConversationTurn> conversationHistory{};
    QString userTranscript{};
    std::optional<QString> authorizationToken{};
    // Each piece of the model's text as it streams in.
    std::function<void(const QString&)> onTextChunk{};
    // Interim text the companion speaks while the loop goes on; isUserStep marks an instruction for a
    // step the user is asked to do.
    std::function<void(const QString& text, bool isUserStep)> speakInParallel{};
    // The loop is about to ask the model again.
    std::function<void()> onThinking{};
    // The first tool call has started.
    std::function<void()> onWorkBegan{};
    YorbToolMode toolMode = YorbToolMode::guidedWalkthrough;
    // None: the loop makes a token of its own.
    CancelTokenPtr cancel{};
};

} // namespace kolvi
