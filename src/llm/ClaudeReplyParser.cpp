/*
 * Pulls the text out of a complete JSON reply and, for meeting summaries, splits it into labelled
 * fields. Both kinds of reply go through firstText, so a malformed reply and one without a text
 * block look the same to the callers of acknowledgment and meetingSummary: an empty string or a
 * default summary. The methods are static and share no state.
 */
#include "llm/ClaudeReplyParser.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kolvi {

namespace {

// Trims spaces, tabs and other space separators at both ends, but never line breaks.
QString trimSpaces(QStringView text)
{
    const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// The rest of line after prefix (compared ignoring case), trimmed; none when line lacks the prefix.
std::optional<QString> remainderAfter(const QString& line, QLatin1String prefix)
{
    if (!line.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    return trimSpaces(QStringView(line).sliced(prefix.size()));
}

} // namespace

std::optional<QString> ClaudeReplyParser::firstText(const QJsonDocument& reply)
{
    // object() of a document that holds no object is an empty object, so this lookup is harmless
    // before the isObject() test below.
    const QJsonValue content = reply.object().value(QLatin1String("content"));
    if (!reply.isObject() || !content.isArray())
        return std::nullopt;
    const QJsonArray blocks = content.toArray();
    // One element that is not an object rejects the whole reply, even when a usable text block
    // comes before it.
    if (!std::all_of(blocks.begin(), blocks.end(), [](const QJsonValue& block) { return block.isObject(); }))
        return std::nullopt;
    for (const QJsonValue& block : blocks) {
        const QJsonObject object = block.toObject();
        if (object.value(QLatin1String("type")).toString() != QLatin1String("text"))
            continue;
        const QJsonValue text = object.value(QLatin1String("text"));
        if (!text.isString())
            return std::nullopt;
        return text.toString();
    }
    return std::nullopt;
}

QString ClaudeReplyParser::acknowledgment(const QJsonDocument& reply)
{
    return firstText(reply).value_or(QString()).trimmed();
}

MeetingSummaryReply ClaudeReplyParser::meetingSummary(const QJsonDocument& reply)
{
    const std::optional<QString> text = firstText(reply);
    return text ? meetingSummaryText(*text) : MeetingSummaryReply{};
}

// Works line by line, with inSummary telling whether an unlabelled line continues the summary. The
// lines "SUMMARY: A", "", "B", "ACTION: C", "D" give a summary of A and B on two lines and the
// action C: the blank line is skipped without ending the summary, and D is dropped because ACTION
// cleared the flag.
MeetingSummaryReply ClaudeReplyParser::meetingSummaryText(const QString& text)
{
    MeetingSummaryReply reply;
    QStringList summaryLines;
    bool inSummary = false;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        const QString line = trimSpaces(piece);
        if (const auto title = remainderAfter(line, QLatin1String("TITLE:"))) {
            // A label with nothing after it keeps an earlier title; among several filled ones the
            // last wins.
            if (!title->isEmpty())
                reply.title = *title;
            inSummary = false;
        } else if (const auto action = remainderAfter(line, QLatin1String("ACTION:"))) {
            if (!action->isEmpty())
                reply.actionItems.append(*action);
            inSummary = false;
        } else if (const auto fact = remainderAfter(line, QLatin1String("REMEMBER:"))) {
            if (!fact->isEmpty())
                reply.rememberFacts.append(*fact);
            inSummary = false;
        } else if (const auto summary = remainderAfter(line, QLatin1String("SUMMARY:"))) {
            if (!summary->isEmpty())
                summaryLines.append(*summary);
            // Set even when the label stands alone, so the summary may start on the next line.
            inSummary = true;
        } else if (inSummary && !line.isEmpty()) {
            summaryLines.append(line);
        }
    }
    reply.summary = summaryLines.join(QLatin1Char('\n'));
    return reply;
}

} // namespace kolvi
