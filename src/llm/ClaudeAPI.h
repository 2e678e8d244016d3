#pragma once

#include "llm/AgentTurnResult.h"
#include "llm/ClaudeAPIEnvironment.h"
#include "llm/ConversationTurn.h"
#include "llm/LabeledImage.h"
#include "llm/MeetingSummaryReply.h"
#include "llm/StreamedTextReply.h"
#include "platform/CancelToken.h"
#include "platform/HttpRequest.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

class ChatRouteSession;

// The client of the proxy's chat route: streamed text turns, streamed agent turns with tools,
// short acknowledgments and meeting summaries. Every request is sent once and never retried; a
// request cancelled through its token ends as cancelled, never as a failure. Requests in flight
// keep the connection alive when the client goes away.
class ClaudeAPI : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
public:
    using TextChunkHandler = std::function<void(const QString& textSoFar)>;

    static constexpr std::chrono::seconds agentTurnTimeout{300};
    static constexpr std::chrono::seconds acknowledgmentTimeout{15};
    static constexpr std::chrono::seconds meetingSummaryTimeout{120};

    // The proxy's chat route from the configuration; empty when ProxyBaseURL is not configured
    // (requests then fail with a message that says so).
    static QString configuredChatURL();

    // Starts the once-per-process connection warm-up.
    ClaudeAPI(const QString& proxyURL, const QString& model, ClaudeAPIEnvironment environment,
              QObject* parent = nullptr);
    ~ClaudeAPI() override;

    QUrl apiURL() const;
    // Sent as "model" in every request body, read when the body is built.
    QString model() const { return m_model; }
    void setModel(const QString& model);

    // A request for the route without a body: JSON content type, the bearer token when one is
    // given (even an empty one), the user's own key when a non-empty one is stored.
    QCoro::Task<Result<HttpRequest>> makeRequest(std::optional<QString> authorizationToken) const;

    // One plain conversational turn; onTextChunk receives the whole answer so far after every
    // fragment.
    QCoro::Task<Result<StreamedTextReply>> streamResponse(QList<LabeledImage> images, QString systemPrompt,
                                                          QList<ConversationTurn> conversationHistory,
                                                          QString userPrompt, std::optional<QString> authorizationToken,
                                                          TextChunkHandler onTextChunk, CancelTokenPtr cancel = {});

    // One model turn of the agent loop with the tool catalogue. messages are sent as given, except
    // that the last one carries the prompt-cache mark.
    QCoro::Task<Result<AgentTurnResult>> sendAgentTurn(QString systemPrompt, QJsonArray messages, QJsonArray tools,
                                                       std::optional<QString> authorizationToken,
                                                       TextChunkHandler onTextChunk, CancelTokenPtr cancel = {});

    // One short spoken line acknowledging the request; empty when the reply has no text.
    QCoro::Task<Result<QString>> generateAcknowledgment(QString transcript, QList<ConversationTurn> recentHistory,
                                                        std::optional<QString> authorizationToken,
                                                        CancelTokenPtr cancel = {});

    // Title, summary, action items and facts of a transcribed meeting.
    QCoro::Task<Result<MeetingSummaryReply>>
    summarizeMeeting(QString transcript, std::optional<QString> authorizationToken, CancelTokenPtr cancel = {});

signals:
    void modelChanged();

private:
    static QString megabytes(const QByteArray& body);

    QString m_model;
    std::shared_ptr<ChatRouteSession> m_session;
};

} // namespace kolvi
