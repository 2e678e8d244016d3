#pragma once

#include "llm/ConversationTurn.h"
#include "speech/capture/CompanionScreenCapture.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

namespace kolvi {

// What one turn leaves for the next, kept by the coordinator and read and written by the parts.
struct TurnContext {
    // The exchanges a turn sends along: the last ones only.
    static constexpr qsizetype historyLength = 6;

    // Appends exchange and drops the oldest beyond historyLength.
    void rememberExchange(ConversationTurn exchange)
    {
        conversationHistory.append(std::move(exchange));
        if (conversationHistory.size() > historyLength)
            conversationHistory.remove(0, conversationHistory.size() - historyLength);
    }

    // The companion's own exchanges, oldest first; a new turn sends them along.
    QList<ConversationTurn> conversationHistory{};
    // The screenshot of the pointer's screen that the last turn sent.
    std::optional<CompanionScreenCapture> lastCursorScreenCapture{};
    // The last turn told the model about meeting transcription: a short yes now starts a meeting.
    bool didJustOfferMeetingTranscription = false;
    // The JPEG of a circled screen region, waiting for the request it belongs to.
    std::optional<QByteArray> pendingFocusRegionImageData{};

    // The offer is gone once read.
    bool takeMeetingOffer() { return std::exchange(didJustOfferMeetingTranscription, false); }
    // The crop is gone once taken.
    std::optional<QByteArray> takeRegionCrop() { return std::exchange(pendingFocusRegionImageData, std::nullopt); }
};

} // namespace kolvi
