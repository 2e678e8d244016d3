#include "agent/AgentMessages.h"

#include "platform/GraphemeText.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace kolvi {

namespace {

QString stringOr(const QJsonObject& input, const QString& key, const QString& fallback)
{
    const QJsonValue value = input.value(key);
    return value.isString() ? value.toString() : fallback;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Drops the fraction toward zero; a value with no whole-number form (not finite, or beyond 64 bits)
// is shown as the number it is.
QString wholeNumber(double value)
{
    constexpr double limit = 9.2e18;
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        return QString::number(value);
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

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
    return data.startsWith(QByteArray("\x89PNG", 4)) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

QJsonArray AgentMessages::buildInitialMessages(const QList<ConversationTurn>& conversationHistory,
                                               const QList<LabeledImage>& images, const QString& userTranscript)
{
    QJsonArray messages;
    for (const ConversationTurn& turn : conversationHistory) {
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
    const qsizetype labelStart = start + opening.size();
    const qsizetype end = text.indexOf(QLatin1Char(']'), labelStart);
    if (end < 0)
        return std::nullopt;
    const QString label = text.mid(labelStart, end - labelStart).trimmed();
    if (label.isEmpty())
        return std::nullopt;
    return label;
}

QString AgentMessages::stepSummary(const QString& toolName, const QJsonObject& input)
{
    using Summary = std::function<QString(const QJsonObject&)>;
    auto fixed = [](const char* text) { return [text = QString::fromUtf8(text)](const QJsonObject&) { return text; }; };
    static const QHash<QString, Summary> summaries{
        {QStringLiteral("bash"),
         [](const QJsonObject& in) { return GraphemeText::left(stringOr(in, QStringLiteral("command"), {}), 80); }},
        {QStringLiteral("read_file"),
         [](const QJsonObject& in) { return stringOr(in, QStringLiteral("path"), QStringLiteral("unknown path")); }},
        {QStringLiteral("write_file"),
         [](const QJsonObject& in) {
             return QStringLiteral("→ ") + stringOr(in, QStringLiteral("path"), QStringLiteral("unknown path"));
         }},
        {QStringLiteral("computer"), &AgentMessages::computerSummary},
        {QStringLiteral("get_ui"),
         [](const QJsonObject& in) {
             QString summary = QStringLiteral("read UI of ") + stringOr(in, QStringLiteral("app"), QStringLiteral("frontmost app"));
             const QJsonValue filter = in.value(QStringLiteral("filter"));
             if (filter.isString())
                 summary += QStringLiteral(" — filter: ") + filter.toString();
             return summary;
         }},
        {QStringLiteral("ax_click"),
         [](const QJsonObject& in) {
             return QStringLiteral("click ") + quoted(stringOr(in, QStringLiteral("name"), QStringLiteral("element")));
         }},
        {QStringLiteral("ax_type"),
         [](const QJsonObject& in) {
             return QStringLiteral("type into ") + quoted(stringOr(in, QStringLiteral("field_name"), QStringLiteral("field")));
         }},
        {QStringLiteral("request_user_step"),
         [](const QJsonObject& in) {
             return QStringLiteral("waiting for you to ") + stringOr(in, QStringLiteral("label"), QStringLiteral("click here"));
         }},
        {QStringLiteral("spotify_play"),
         [](const QJsonObject& in) {
             return QStringLiteral("play ") + quoted(stringOr(in, QStringLiteral("query"), QStringLiteral("music")))
                 + QStringLiteral(" on Spotify");
         }},
        {QStringLiteral("google_calendar_list_events"), fixed("check your calendar")},
        {QStringLiteral("google_calendar_create_event"),
         [](const QJsonObject& in) {
             return QStringLiteral("add ") + quoted(stringOr(in, QStringLiteral("summary"), QStringLiteral("an event")))
                 + QStringLiteral(" to your calendar");
         }},
        {QStringLiteral("google_calendar_delete_event"), fixed("remove an event from your calendar")},
        {QStringLiteral("github_list_issues"), fixed("check your GitHub issues")},
        {QStringLiteral("github_list_pull_requests"), fixed("check your GitHub pull requests")},
        {QStringLiteral("github_create_issue"),
         [](const QJsonObject& in) {
             return QStringLiteral("open an issue in ") + stringOr(in, QStringLiteral("repo"), QStringLiteral("GitHub"));
         }},
    };
    const auto found = summaries.constFind(toolName);
    return found == summaries.constEnd() ? toolName : (*found)(input);
}

QString AgentMessages::computerSummary(const QJsonObject& input)
{
    const QString action = stringOr(input, QStringLiteral("action"), QStringLiteral("unknown"));
    if (action == QStringLiteral("screenshot"))
        return QStringLiteral("take screenshot");
    if (action == QStringLiteral("left_click") || action == QStringLiteral("right_click")
        || action == QStringLiteral("double_click")) {
        const QJsonValue x = input.value(QStringLiteral("x"));
        const QJsonValue y = input.value(QStringLiteral("y"));
        if (!x.isDouble() || !y.isDouble())
            return action;
        return QString(action).replace(QLatin1Char('_'), QLatin1Char(' ')) + QStringLiteral(" at (")
            + wholeNumber(x.toDouble()) + QStringLiteral(", ") + wholeNumber(y.toDouble()) + QLatin1Char(')');
    }
    if (action == QStringLiteral("type")) {
        const QJsonValue text = input.value(QStringLiteral("text"));
        return text.isString() ? QStringLiteral("type ") + quoted(GraphemeText::left(text.toString(), 40))
                               : QStringLiteral("type text");
    }
    if (action == QStringLiteral("key"))
        return QStringLiteral("press ") + stringOr(input, QStringLiteral("key"), QStringLiteral("unknown"));
    return action;
}

} // namespace kolvi
