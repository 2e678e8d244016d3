/*
 * Checks how a reply's JSON becomes an acknowledgment or a meeting summary, by running the parser
 * over tables of input and expected value. Malformed or empty replies are not errors here: they
 * give an empty acknowledgment, or a default summary.
 */
#include "llm/ClaudeReplyParser.h"

#include <gtest/gtest.h>

using kolvi::ClaudeReplyParser;
using kolvi::MeetingSummaryReply;

namespace {

QJsonDocument reply(const char* json)
{
    return QJsonDocument::fromJson(json);
}

} // namespace

TEST(ClaudeReplyParser, AcknowledgmentIsTheFirstTextBlockTrimmed)
{
    struct Case {
        const char* json;
        const char* expected;
    };
    // The first text block alone decides. Reasoning before it is skipped, but a text that is not a
    // string gives an empty result instead of moving on to "later". A member that is not an object
    // voids the whole list, even after the valid block "a".
    const Case cases[] = {
        {R"({"content":[{"type":"text","text":"  ok, one sec.\n"}]})", "ok, one sec."},
        {R"({"content":[{"type":"thinking","thinking":"x"},{"type":"text","text":"second"},{"type":"text","text":"third"}]})",
         "second"},
        {R"({"content":[{"type":"text","text":5},{"type":"text","text":"later"}]})", ""},
        {R"({"content":[{"type":"text","text":"a"},"loose"]})", ""},
        {R"({"content":"text"})", ""},
        {R"({"content":[]})", ""},
        {R"([1])", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClaudeReplyParser::acknowledgment(reply(c.json)), QLatin1String(c.expected)) << c.json;
}

TEST(ClaudeReplyParser, MeetingSummaryLines)
{
    struct Case {
        const char* name;
        QString text;
        MeetingSummaryReply expected;
    };
    // In the first row the continuation line loses its indent and trailing tab, the blank line
    // vanishes, and the parts are joined by one line break. Where no title line has a value, the
    // title is Meeting.
    const Case cases[] = {
        {"prefixes in any case, summary continues over plain lines",
         "title: Budget review\nSUMMARY: We agreed on the budget.\n  It ships Friday.\t\n\nAction: send the "
         "deck\nREMEMBER: budget approved",
         {"Budget review", "We agreed on the budget.\nIt ships Friday.", {"send the deck"}, {"budget approved"}}},
        {"a stray line before any summary is ignored", "stray\nSUMMARY: s", {"Meeting", "s", {}, {}}},
        {"an empty summary remainder still starts the summary", "SUMMARY:\nstray", {"Meeting", "stray", {}, {}}},
        {"an empty title keeps Meeting, a later title wins",
         "TITLE:\nTITLE: A\nTITLE: B\nTITLE:   ",
         {"B", "", {}, {}}},
        {"an empty action adds nothing and ends the summary", "SUMMARY: one\nACTION:\ntwo", {"Meeting", "one", {}, {}}},
        {"more items than the prompt asks for are all kept",
         "ACTION: a\nACTION: b\nREMEMBER: c\nREMEMBER: d",
         {"Meeting", "", {"a", "b"}, {"c", "d"}}},
        {"no text at all", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClaudeReplyParser::meetingSummaryText(c.text), c.expected) << c.name;

    // A reply without a text block has to equal the default summary.
    EXPECT_EQ(ClaudeReplyParser::meetingSummary(reply(R"({"content":[{"type":"tool_use","id":"x"}]})")),
              MeetingSummaryReply{});
    EXPECT_EQ(ClaudeReplyParser::meetingSummary(reply(R"({"content":[{"type":"text","text":"TITLE: T"}]})")).title,
              QStringLiteral("T"));
}
