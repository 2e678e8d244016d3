#pragma once

#include "agent/AgentTurnSending.h"
#include "companion/system/ClipboardPaste.h"
#include "tools/framework/AgentToolExecuting.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace kolvi::test {

// What the desktop was asked to do with a reply's text, in order: "clipboard <text>",
// "activate <name>", "paste".
class RecordingClipboardPaste : public ClipboardPaste {
public:
    explicit RecordingClipboardPaste(std::shared_ptr<QStringList> calls) : m_calls(std::move(calls)) { }

    void writeClipboard(const QString& text) override { m_calls->append(QStringLiteral("clipboard ") + text); }
    void activate(const FrontApplication& application) override
    {
        m_calls->append(QStringLiteral("activate ") + application.name);
    }
    void postPasteKeystroke() override { m_calls->append(QStringLiteral("paste")); }

private:
    std::shared_ptr<QStringList> m_calls;
};

// The model of the agent loop: answers each call with the next of its replies (the last one again
// when they run out) and calls no tool.
class ScriptedModel : public AgentTurnSending {
public:
    QStringList replies{QStringLiteral("It is your desktop. [POINT:none]")};
    int calls = 0;
    // The system prompt of each call.
    QStringList systemPrompts;

    QCoro::Task<Result<AgentTurnResult>> sendAgentTurn(QString systemPrompt, QJsonArray, QJsonArray,
                                                       std::optional<QString>, TextChunkHandler,
                                                       CancelTokenPtr) override
    {
        systemPrompts.append(systemPrompt);
        const QString reply = replies.at(std::min<qsizetype>(calls, replies.size() - 1));
        ++calls;
        co_return Result<AgentTurnResult>::success({reply, {}, {}, {}});
    }
};

// A tool executor whose tools all answer "ok"; it keeps the screenshot scale it is told.
class IdleExecutor : public AgentToolExecuting {
public:
    YorbToolMode toolMode() const override { return m_mode; }
    void setToolMode(YorbToolMode mode) override { m_mode = mode; }
    std::optional<QString> authorizationToken() const override { return std::nullopt; }
    void setAuthorizationToken(const std::optional<QString>&) override { }
    double lastScreenshotScaleX() const override { return scaleX; }
    double lastScreenshotScaleY() const override { return scaleY; }
    void setLastScreenshotScale(double x, double y) override
    {
        scaleX = x;
        scaleY = y;
    }
    QCoro::Task<AgentToolExecutionResult> execute(AgentParsedToolCall call, AgentToolApproval, AgentToolAsk) override
    {
        co_return AgentToolExecutionResult::text(call.toolUseID, QStringLiteral("ok"), false);
    }
    QCoro::Task<AgentToolCallCheck> check(AgentParsedToolCall) override { co_return AgentToolCallCheck::runs(); }
    QString stepSummary(const QString& toolName, const QJsonObject&) const override { return toolName; }

    double scaleX = 0;
    double scaleY = 0;

private:
    YorbToolMode m_mode = YorbToolMode::agentTask;
};

} // namespace kolvi::test
