/*
 * Turns the four kinds of model request into calls on a shared ChatRouteSession and their answers
 * into typed results. Each request copies the session pointer, builds a compact JSON body from the
 * current model and its arguments, and awaits the session. Conversation and agent turns stream,
 * with a parser collecting the events as they arrive; acknowledgments and meeting summaries wait
 * for one JSON document and parse it afterwards. Failures and cancellations from the session are
 * passed on in the caller's result type.
 */
#include "llm/ClaudeAPI.h"

#include "core/ProxyEndpoint.h"
#include "llm/AgentTurnStreamParser.h"
#include "llm/ChatRouteSession.h"
#include "llm/ClaudeReplyParser.h"
#include "llm/ClaudeRequestBodies.h"
#include "llm/TextTurnStreamParser.h"

#include <QJsonDocument>

namespace kolvi {

// With no route configured this gives an empty string, which becomes an empty QUrl in the
// constructor and is reported as not configured when a request is made.
QString ClaudeAPI::configuredChatURL()
{
    return ProxyEndpoint::configured().routeAddress(ProxyEndpoint::chatRoute).value_or(QString());
}

// StrictMode makes QUrl reject a malformed address instead of repairing it, so the mistake
// surfaces as an endpoint error on the first request.
ClaudeAPI::ClaudeAPI(const QString& proxyURL, const QString& model, ClaudeAPIEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_session(std::make_shared<ChatRouteSession>(QUrl(proxyURL, QUrl::StrictMode), std::move(environment)))
{
    m_session->warmUpConnection();
}

ClaudeAPI::~ClaudeAPI() = default;

QUrl ClaudeAPI::apiURL() const
{
    return m_session->apiURL();
}

void ClaudeAPI::setModel(const QString& model)
{
    // Setting the same name again emits nothing, so property bindings are not woken for no change.
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}

QCoro::Task<Result<HttpRequest>> ClaudeAPI::makeRequest(std::optional<QString> authorizationToken) const
{
    // The copy lives in the coroutine frame and keeps the session alive across the await, even if
    // this object is destroyed meanwhile.
    const std::shared_ptr<ChatRouteSession> session = m_session;
    co_return co_await session->makeRequest(std::move(authorizationToken));
}

QString ClaudeAPI::megabytes(const QByteArray& body)
{
    // Divides by 1024 * 1024 and keeps one decimal: 1,572,864 bytes print as "1.5", while a 20 KB
    // body prints as "0.0".
    return QString::asprintf("%.1f", double(body.size()) / 1048576.0);
}

// Each request reads the client's fields before its first suspension and afterwards uses only its
// own copy of the session, so the client may go away while the request is in flight.

QCoro::Task<Result<StreamedTextReply>> ClaudeAPI::streamResponse(QList<LabeledImage> images, QString systemPrompt,
                                                                 QList<ConversationTurn> conversationHistory,
                                                                 QString userPrompt,
                                                                 std::optional<QString> authorizationToken,
                                                                 TextChunkHandler onTextChunk, CancelTokenPtr cancel)
{
    using Outcome = Result<StreamedTextReply>;
    const std::shared_ptr<ChatRouteSession> session = m_session;
    // The environment holds the clock as a bare pointer, so sharing the session does not keep it
    // alive; its owner must let it outlive the requests.
    const Clock& clock = *session->environment().clock;
    // Started before the body is built, so the reported duration covers encoding and any offline
    // wait as well as the reply.
    const auto started = clock.monotonic();
    const QByteArray body =
        QJsonDocument(ClaudeRequestBodies::textTurn(m_model, images, systemPrompt, conversationHistory, userPrompt))
            .toJson(QJsonDocument::Compact);
    session->environment().console(QStringLiteral("🌐 Claude streaming request: ") + megabytes(body)
                                   + QStringLiteral("MB, ") + QString::number(images.size())
                                   + QStringLiteral(" image(s)"));

    // The event callback below holds a reference to this parser. That is sound because the stream
    // is awaited in this same frame, so the parser outlives the calls.
    TextTurnStreamParser parser(std::move(onTextChunk));
    const auto streamed =
        co_await session->stream(body, std::move(authorizationToken), ChatRouteSession::requestTimeout, cancel,
                                 [&parser](const StreamEvent& event) { parser.handle(event); });
    // Text already passed to onTextChunk is not taken back when the stream fails later; the caller
    // gets the failure without the partial answer.
    if (!streamed.isSuccess())
        co_return Outcome::unsuccessful(streamed);
    // Converts the clock's ticks to fractional seconds, so 2500 ms is returned as 2.5.
    const std::chrono::duration<double> elapsed = clock.monotonic() - started;
    co_return Outcome::success({parser.text(), elapsed.count()});
}

QCoro::Task<Result<AgentTurnResult>> ClaudeAPI::sendAgentTurn(QString systemPrompt, QJsonArray messages,
                                                              QJsonArray tools,
                                                              std::optional<QString> authorizationToken,
                                                              TextChunkHandler onTextChunk, CancelTokenPtr cancel)
{
    using Outcome = Result<AgentTurnResult>;
    const std::shared_ptr<ChatRouteSession> session = m_session;
    const QByteArray body = QJsonDocument(ClaudeRequestBodies::agentTurn(m_model, systemPrompt, messages, tools))
                                .toJson(QJsonDocument::Compact);
    const ClaudeAPIEnvironment& environment = session->environment();
    environment.console(QStringLiteral("🤖 Agent turn request: ") + megabytes(body) + QStringLiteral("MB, ")
                        + QString::number(messages.size()) + QStringLiteral(" messages, ")
                        + QString::number(tools.size()) + QStringLiteral(" tools"));

    // The parser gets the same model name as the body, both read before the first suspension, so a
    // setModel() call during the turn cannot make them differ.
    AgentTurnStreamParser parser(m_model, {std::move(onTextChunk), environment.turnLog, environment.console});
    // agentTurnTimeout equals the session's resourceTimeout of 300 s, so raising it alone would
    // change nothing: prepare() takes the smaller of the two.
    const auto streamed = co_await session->stream(body, std::move(authorizationToken), agentTurnTimeout, cancel,
                                                   [&parser](const StreamEvent& event) { parser.handle(event); });
    if (!streamed.isSuccess())
        co_return Outcome::unsuccessful(streamed);
    co_return Outcome::success(parser.result());
}

QCoro::Task<Result<QString>> ClaudeAPI::generateAcknowledgment(QString transcript,
                                                               QList<ConversationTurn> recentHistory,
                                                               std::optional<QString> authorizationToken,
                                                               CancelTokenPtr cancel)
{
    using Outcome = Result<QString>;
    const std::shared_ptr<ChatRouteSession> session = m_session;
    const QByteArray body = QJsonDocument(ClaudeRequestBodies::acknowledgment(m_model, transcript, recentHistory))
                                .toJson(QJsonDocument::Compact);
    // The 15 s cover the key lookup and any wait for the network too, so an offline acknowledgment
    // gives up early instead of holding on as long as a full turn.
    const auto reply = co_await session->send(body, std::move(authorizationToken), acknowledgmentTimeout, cancel,
                                              QStringLiteral("Acknowledgment failed"));
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    co_return Outcome::success(ClaudeReplyParser::acknowledgment(reply.value()));
}

QCoro::Task<Result<MeetingSummaryReply>>
ClaudeAPI::summarizeMeeting(QString transcript, std::optional<QString> authorizationToken, CancelTokenPtr cancel)
{
    using Outcome = Result<MeetingSummaryReply>;
    const std::shared_ptr<ChatRouteSession> session = m_session;
    const QByteArray body =
        QJsonDocument(ClaudeRequestBodies::meetingSummary(m_model, transcript)).toJson(QJsonDocument::Compact);
    const auto reply = co_await session->send(body, std::move(authorizationToken), meetingSummaryTimeout, cancel,
                                              QStringLiteral("Meeting summary failed"));
    // value() is read only past this check; a failure or cancellation has no document to parse.
    if (!reply.isSuccess())
        co_return Outcome::unsuccessful(reply);
    co_return Outcome::success(ClaudeReplyParser::meetingSummary(reply.value()));
}

} // namespace kolvi
