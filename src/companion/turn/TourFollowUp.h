#pragma once

#include "companion/prompts/RawPointingTag.h"
#include "companion/state/TurnContext.h"
#include "llm/ConversationTurn.h"
#include "llm/LabeledImage.h"
#include "llm/StreamedTextReply.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "overlay/windows/PointingTarget.h"
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Result.h"
#include "speech/capture/CompanionScreenCapture.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kolvi {

class YorbDebugLog;
class Pointing;
class SpeechOutput;
class TurnControl;
class SpeechPlayback;
class VoiceState;

// The turn that follows a click during a pointer tour: the user did what the pointer showed, so
// the model is asked, with fresh small screenshots and no tools, what comes next; its POINT tags
// become the next tour and its text is spoken unless other speech still plays. It fails silently:
// no valid access token (sent nothing, logged), no screens, a failed request or an empty reply
// only take the pointer away. It runs as the
// coordinator's current turn, so whatever ends a turn ends it, and it writes the voice state only
// while no newer turn has taken over. Main thread only.
class TourFollowUp : public QObject {
    Q_OBJECT
public:
    static inline const QString userText = QStringLiteral("ok, done — what's next?");
    // Lets the click's own effect reach the screen before it is captured.
    static constexpr std::chrono::milliseconds delay{400};
    static constexpr int captureMaxDimension = 768;

    using Capture = std::function<QCoro::Task<Result<QList<CompanionScreenCapture>>>(int maxDimension)>;
    using TextTurn = std::function<QCoro::Task<Result<StreamedTextReply>>(
        QList<LabeledImage> images, QString systemPrompt, QList<ConversationTurn> history, QString userText,
        std::optional<QString> token, CancelTokenPtr cancel)>;

    struct Collaborators {
        Clock& clock;
        // Where the pointer's stops are placed, line by line, and why a follow-up had no sign-in.
        YorbDebugLog& log;
        std::function<QCoro::Task<std::optional<QString>>()> accessToken;
        Capture captureScreens;
        // One streamed text turn of the shared model client, with the model the last turn set.
        TextTurn streamResponse;
        // The conversation sent along, which the follow-up's exchange joins.
        TurnContext& context;
        // Where the pointer goes next.
        Pointing& pointing;
        SpeechPlayback& speech;
        // The waits for speech, and the system voice where the speech service can't speak.
        SpeechOutput& speechOutput;
        // Whether a newer turn has started since the follow-up's.
        const TurnControl& turn;
        // Where the turn is; the parts move it on.
        VoiceState& voice;
    };

    explicit TourFollowUp(Collaborators collaborators, QObject* parent = nullptr);

    QCoro::Task<> continueTourAfterClick(CancelTokenPtr cancel);

private:
    // Asks the model; none when the follow-up ends here.
    QCoro::Task<std::optional<QString>> askForNextStep(QList<CompanionScreenCapture> captures,
                                                       std::optional<QString> token, CancelTokenPtr cancel);
    void pointAtNextStops(const QList<RawPointingTag>& tags, const QList<CompanionScreenCapture>& captures);
    QCoro::Task<> speak(QString text, CancelTokenPtr cancel);
    // Other speech was playing: once it ends the companion rests, should no turn have taken over.
    QCoro::Task<> settleAfterOtherSpeech(CancelTokenPtr cancel);
    bool ownsVoiceState(const CancelTokenPtr& cancel) const;

    Collaborators m_c;
};

} // namespace kolvi
