/*
 * Checks how a model reply is taken apart into pointing tags, drawing tags, tag values, improved
 * text and the words to be spoken. The large table sends each reply through parseReply(), which
 * chains three parser calls so that each works on the text the one before left over. The later
 * tests call single parser functions and pin down what the chain hides, such as untouched white
 * space, match positions and the difference between a missing and an empty value.
 */
#include "companion/prompts/ReplyTagParser.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace kolvi;
using namespace Qt::Literals::StringLiterals;

namespace kolvi {

// GoogleTest finds this overload through the namespace of its argument, so it has to live in kolvi
// beside the tag type. A missing coordinate prints as -1,-1. A missing label prints as none
// without quotes, which keeps it apart from a label that reads "none".
void PrintTo(const RawPointingTag& tag, std::ostream* os)
{
    *os << "POINT(" << (tag.coordinate ? tag.coordinate->x() : -1) << ',' << (tag.coordinate ? tag.coordinate->y() : -1)
        << " label=" << (tag.elementLabel ? '"' + tag.elementLabel->toStdString() + '"' : "none")
        << " screen=" << (tag.screenNumber ? std::to_string(*tag.screenNumber) : "none") << ')';
}

// Prints the index of the shape held in the variant, not its numbers, so two boxes that differ
// only in their coordinates look the same in a failure message.
void PrintTo(const RawAnnotationTag& tag, std::ostream* os)
{
    *os << "kind#" << tag.kind.index() << " label=" << (tag.label ? '"' + tag.label->toStdString() + '"' : "none")
        << " screen=" << (tag.screenNumber ? std::to_string(*tag.screenNumber) : "none");
}

} // namespace kolvi

namespace {

using Box = RawAnnotationTag::Box;
using Oval = RawAnnotationTag::Oval;
using Arrow = RawAnnotationTag::Arrow;
using Path = RawAnnotationTag::Path;

// Gives an optional that holds a value even for "", so the table can tell a blank label from
// std::nullopt, which means that the tag had no label part.
std::optional<QString> label(const char* text)
{
    return QString::fromUtf8(text);
}

// One row of the table: a reply and all that parseReply() must make of it. Both lists are compared
// in order, so the rows also fix the order in which tags come out.
struct TagCase {
    const char* name;
    QString reply;
    QString spoken;
    QList<RawPointingTag> points;
    QList<RawAnnotationTag> marks;
};

// The reply handling's order: POINT tags, then the drawing tags, then the cut of what is spoken.
struct Parsed {
    QString spoken;
    QList<RawPointingTag> points;
    QList<RawAnnotationTag> marks;
};

// The order matters, since each step removes its own tags from the text. For "look
// [POINT:10,20:save button] here" the first step yields the point and "look here", the second
// finds no drawing tag, and the last has nothing left to cut.
Parsed parseReply(const QString& reply)
{
    const auto points = ReplyTagParser::parsePointingTags(reply);
    const auto marks = ReplyTagParser::parseAnnotationTags(points.text);
    return {ReplyTagParser::splitSpokenAndWritten(marks.text), points.tags, marks.tags};
}

} // namespace

TEST(ReplyTagParserTest, TagCases)
{
    // A removed tag takes the white space after it along and leaves what stands before: "a
    // [BOX:1,2,3,4] \n b" becomes "a b", while "click[OVAL:5,6,7:dial]now" closes up to
    // "clicknow". A malformed tag such as "[BOX:1,2,3:x]" yields no mark but is still kept out of
    // the speech. Two arrow numbers are the end point, four are start and end. A path needs two
    // good pairs parted by white space, so "1,2 3,4,5" fails because the triple does not count.
    const TagCase cases[] = {
        {"point with label",
         u"look [POINT:10,20:save button] here"_s,
         u"look here"_s,
         {{QPointF(10, 20), label("save button"), std::nullopt}},
         {}},
        {"white space after a tag goes, before it stays",
         u"a [BOX:1,2,3,4] \n b"_s,
         u"a b"_s,
         {},
         {{Box{1, 2, 3, 4}, std::nullopt, std::nullopt}}},
        {"a tag right after a word joins it to the next",
         u"click[OVAL:5,6,7:dial]now"_s,
         u"clicknow"_s,
         {},
         {{Oval{5, 6, 7}, label("dial"), std::nullopt}}},
        {"lower-case tags are spoken", u"[point:10,20:x] hi"_s, u"[point:10,20:x] hi"_s, {}, {}},
        {"blank after POINT: is no tag, and not spoken", u"[POINT: 1,2] hi"_s, u"hi"_s, {}, {}},
        {"a decimal point is no tag", u"[POINT:1.5,2:x] hi"_s, u"hi"_s, {}, {}},
        {"other digits match but do not read", u"[POINT:١٢,٣:x] hi"_s, u"hi"_s, {}, {}},
        {"Unicode blank after a tag is swallowed",
         u"go [POINT:1,2:x]\u00A0now"_s,
         u"go now"_s,
         {{QPointF(1, 2), label("x"), std::nullopt}},
         {}},
        {"blanks around commas", u"[POINT:10 , 20] ok"_s, u"ok"_s, {{QPointF(10, 20), std::nullopt, std::nullopt}}, {}},
        {"POINT:none alone", u"[POINT:none]"_s, u""_s, {}, {}},
        {"label and screen",
         u"[POINT:10,20:Save:screen2] there"_s,
         u"there"_s,
         {{QPointF(10, 20), label("Save"), 2}},
         {}},
        {"a label that is a screen suffix is the screen",
         u"[POINT:10,20:screen2] there"_s,
         u"there"_s,
         {{QPointF(10, 20), std::nullopt, 2}},
         {}},
        {"the same for drawing tags", u"[BOX:1,2,3,4:screen3] x"_s, u"x"_s, {}, {{Box{1, 2, 3, 4}, std::nullopt, 3}}},
        {"a 20-digit screen number leaves the tag without a screen",
         u"[POINT:1,2:x:screen12345678901234567890] y"_s,
         u"y"_s,
         {{QPointF(1, 2), label("x"), std::nullopt}},
         {}},
        {"boxes come before ovals",
         u"[BOX:1,2,3,4:a] [OVAL:5,6,7:b] [BOX:8,9,10,11:c] done"_s,
         u"done"_s,
         {},
         {{Box{1, 2, 3, 4}, label("a"), std::nullopt},
          {Box{8, 9, 10, 11}, label("c"), std::nullopt},
          {Oval{5, 6, 7}, label("b"), std::nullopt}}},
        {"box labels are trimmed of blanks; blank labels stay empty",
         u"[BOX:1,2,3,4:  padded\t] [BOX:5,6,7,8:   ]"_s,
         u""_s,
         {},
         {{Box{1, 2, 3, 4}, label("padded"), std::nullopt}, {Box{5, 6, 7, 8}, label(""), std::nullopt}}},
        {"box with three numbers", u"[BOX:1,2,3:x] go"_s, u"go"_s, {}, {}},
        {"arrow with two numbers has no start",
         u"[ARROW:1,2:here] go"_s,
         u"go"_s,
         {},
         {{Arrow{std::nullopt, QPointF(1, 2)}, label("here"), std::nullopt}}},
        {"arrow with four numbers",
         u"[ARROW:1,2,3,4] go"_s,
         u"go"_s,
         {},
         {{Arrow{QPointF(1, 2), QPointF(3, 4)}, std::nullopt, std::nullopt}}},
        {"arrow with three numbers", u"[ARROW:1,2,3:x] go"_s, u"go"_s, {}, {}},
        {"path with three pairs",
         u"[PATH:1,2 3,4\n5,6:loop:screen2] go"_s,
         u"go"_s,
         {},
         {{Path{{QPointF(1, 2), QPointF(3, 4), QPointF(5, 6)}}, label("loop"), 2}}},
        {"path with one pair", u"[PATH:5,5:x] go"_s, u"go"_s, {}, {}},
        {"path without blanks", u"[PATH:1,2,3,4] go"_s, u"go"_s, {}, {}},
        {"path with one good pair and a triple", u"[PATH:1,2 3,4,5] go"_s, u"go"_s, {}, {}},
        {"a path the pattern rejects is not spoken", u"[PATH:1.5,2 3,4:x] go"_s, u"go"_s, {}, {}},
        {"an unclosed WRITTEN silences the rest", u"first [WRITTEN] never spoken"_s, u"first"_s, {}, {}},
        {"a closed WRITTEN section", u"a [WRITTEN]x[/WRITTEN]b"_s, u"a b"_s, {}, {}},
        {"only the SPOKEN section", u"intro [SPOKEN]say this[/SPOKEN] outro"_s, u"say this"_s, {}, {}},
        {"an open SPOKEN speaks the rest", u"intro [SPOKEN] all of this"_s, u"all of this"_s, {}, {}},
        {"mission label", u"[MISSION: Cleaning up Downloads] on it."_s, u"on it."_s, {}, {}},
        {"mission continues", u"[MISSION-CONTINUE] still on it."_s, u"still on it."_s, {}, {}},
        {"memory tags are not spoken", u"[REMEMBER: likes tea] [FORGET: coffee]sure"_s, u"sure"_s, {}, {}},
        {"an unclosed REMEMBER silences the rest", u"ok [REMEMBER: likes tea and more"_s, u"ok"_s, {}, {}},
        {"stray improved-text markers are not spoken", u"[IMPROVED]done[/IMPROVED]"_s, u"done"_s, {}, {}},
    };
    for (const TagCase& c : cases) {
        // Adds the row's name to every failure inside the loop. The checks are EXPECTs, so one bad
        // row does not keep the later ones from running.
        SCOPED_TRACE(c.name);
        const Parsed parsed = parseReply(c.reply);
        EXPECT_EQ(parsed.spoken, c.spoken);
        EXPECT_EQ(parsed.points, c.points);
        EXPECT_EQ(parsed.marks, c.marks);
    }
}

TEST(ReplyTagParserTest, TextWithoutPointTagComesBackByteForByte)
{
    // The blanks at both ends and the line break are there to show any trimming.
    const QString reply = QStringLiteral("  no tags here \n");
    const auto parsed = ReplyTagParser::parsePointingTags(reply);
    EXPECT_EQ(parsed.text, reply);
    EXPECT_TRUE(parsed.tags.isEmpty());
    // The drawing-tag parser always trims.
    EXPECT_EQ(ReplyTagParser::parseAnnotationTags(reply).text, QStringLiteral("no tags here"));
}

TEST(ReplyTagParserTest, PointTagsFormATourInTextOrder)
{
    // Unlike drawing tags, which come out grouped by shape, these must keep the order of the text,
    // because it is the order of the tour.
    const auto parsed = ReplyTagParser::parsePointingTags(
        QStringLiteral("first [POINT:1,2:File] then [POINT:3,4:Edit:screen2] and [POINT:5,6] last"));
    // Each tag takes the one blank after it along, so the blank before it is all that parts the
    // words.
    EXPECT_EQ(parsed.text, QStringLiteral("first then and last"));
    const QList<RawPointingTag> expected = {
        {QPointF(1, 2), QStringLiteral("File"), std::nullopt},
        {QPointF(3, 4), QStringLiteral("Edit"), 2},
        {QPointF(5, 6), std::nullopt, std::nullopt},
    };
    EXPECT_EQ(parsed.tags, expected);
}

TEST(ReplyTagParserTest, RemovedMatchesKeepTheirRangesInTheInput)
{
    const QString text = QStringLiteral("ab [BOX:1,2,3,4]  cd");
    // The pattern ends in \s*, so both blanks after the tag belong to the match and only the one
    // before it survives in "ab cd".
    const auto removed = ReplyTagParser::removeTagMatches(QStringLiteral(R"(\[BOX:[^\]]*\]\s*)"), text);
    EXPECT_EQ(removed.text, QStringLiteral("ab cd"));
    // This must stop the test on failure, because first() may not be called on an empty list.
    ASSERT_EQ(removed.matches.size(), 1);
    // The tag starts at index 3, after "ab ". It is 13 characters long and two blanks follow, so
    // the match ends at 3 + 13 + 2 = 18, where "cd" begins. Both positions count in the input, not
    // in the shortened text.
    EXPECT_EQ(removed.matches.first().capturedStart(), 3);
    EXPECT_EQ(removed.matches.first().capturedEnd(), 18);
    // A pattern that does not compile leaves the text as it is.
    EXPECT_EQ(ReplyTagParser::removeTagMatches(QStringLiteral("(["), text).text, text);
}

TEST(ReplyTagParserTest, TagValues)
{
    // Fixes the opening marker, so each check below varies only the text that is searched.
    const auto values = [](const char* text) {
        return ReplyTagParser::extractTagValues(QStringLiteral("[REMEMBER:"), QString::fromUtf8(text));
    };
    // Values come back in text order with the blanks at their ends removed.
    EXPECT_EQ(values("[REMEMBER: a ] x [REMEMBER:b]"), QStringList({"a", "b"}));
    // A value that is blank after trimming is left out of the list, and the search goes on behind
    // it.
    EXPECT_EQ(values("[REMEMBER:   ] [REMEMBER: b]"), QStringList({"b"}));
    // Without a "]" of its own a value runs to the next one, which may close a later tag.
    EXPECT_EQ(values("[REMEMBER: a [FORGET: b]"), QStringList({"a [FORGET: b"}));
    // With no "]" anywhere after it, the opening yields no value, and the values found before it
    // are kept.
    EXPECT_EQ(values("[REMEMBER: a] [REMEMBER: never closed"), QStringList({"a"}));
    // The marker is matched with its case, so a lower-case tag is no tag here either.
    EXPECT_EQ(values("[remember: a]"), QStringList());
}

TEST(ReplyTagParserTest, ImprovedText)
{
    const auto parse = [](const char* reply) { return ReplyTagParser::parseImprovedText(QString::fromUtf8(reply)); };
    // Spoken when the reply brings no SPOKEN section of its own, so the user still hears
    // something.
    const QString fallback = ReplyTagParser::improvedTextFallbackLine;

    // Both sections lose the line breaks next to their markers.
    auto parsed = parse("[IMPROVED]\nBetter text.\n[/IMPROVED]\n[SPOKEN]\nmade it shorter.\n[/SPOKEN]");
    EXPECT_EQ(parsed.improvedText, QStringLiteral("Better text."));
    EXPECT_EQ(parsed.spokenText, QStringLiteral("made it shorter."));

    // The opening markers are found in any case, the closing ones only as written.
    parsed = parse("[improved] x [/IMPROVED] [Spoken] y [/SPOKEN]");
    EXPECT_EQ(parsed.improvedText, QStringLiteral("x"));
    EXPECT_EQ(parsed.spokenText, QStringLiteral("y"));

    // With no marker at all, the whole trimmed reply counts as the improved text.
    parsed = parse("  Just the text.  ");
    EXPECT_EQ(parsed.improvedText, QStringLiteral("Just the text."));
    EXPECT_EQ(parsed.spokenText, fallback);

    // A section that is closed but blank gives an empty text. It must not fall back to the whole
    // reply, or the markers would end up in the result.
    parsed = parse("[IMPROVED]  [/IMPROVED][SPOKEN]nothing to change[/SPOKEN]");
    EXPECT_EQ(parsed.improvedText, QString());

    // A follow-up answered only conversationally has no improved text.
    parsed = parse("[SPOKEN]glad you like it.[/SPOKEN]");
    EXPECT_EQ(parsed.improvedText, QString());
    EXPECT_EQ(parsed.spokenText, QStringLiteral("glad you like it."));

    // An improved section left open: the whole reply is the improved text, so what is said about
    // the change is never said over an unchanged clipboard.
    parsed = parse(" [IMPROVED]\nBetter text.\n[SPOKEN]made it shorter.[/SPOKEN] ");
    EXPECT_EQ(parsed.improvedText, QStringLiteral("[IMPROVED]\nBetter text.\n[SPOKEN]made it shorter.[/SPOKEN]"));
    EXPECT_EQ(parsed.spokenText, QStringLiteral("made it shorter."));
    // A closing marker without its opening is treated like a section left open: the whole reply,
    // markers included, is the improved text. Only a reply with neither IMPROVED marker but with a
    // SPOKEN section leaves it empty.
    parsed = parse("Better text.[/IMPROVED][SPOKEN]made it shorter.[/SPOKEN]");
    EXPECT_EQ(parsed.improvedText, QStringLiteral("Better text.[/IMPROVED][SPOKEN]made it shorter.[/SPOKEN]"));
}

TEST(ReplyTagParserTest, TrailingPointTag)
{
    const auto parse = [](const QString& reply) { return ReplyTagParser::parseTrailingPointTag(reply); };

    // White space may follow the tag and it still counts as trailing. The blank before it is
    // trimmed from the text as well.
    EXPECT_EQ(parse(u"that's the save button [POINT:10,20:Save:screen2]  \n"_s),
              (PointingParseResult{u"that's the save button"_s, QPointF(10, 20), u"Save"_s, 2}));
    // An explicit none gives the label "none" and no coordinate, so a caller can tell it from a
    // reply without a tag, whose label is missing too.
    EXPECT_EQ(parse(u"over there. [POINT:none]"_s),
              (PointingParseResult{u"over there."_s, std::nullopt, u"none"_s, std::nullopt}));
    // The label slot is read as a screen when it has the form of a screen suffix, just as in the
    // table above.
    EXPECT_EQ(parse(u"here [POINT:5,6:screen3]"_s), (PointingParseResult{u"here"_s, QPointF(5, 6), std::nullopt, 3}));

    // Words after the tag make it an ordinary part of the text, so the reply comes back unchanged,
    // with the tag and its outer blanks.
    const QString notTrailing = u" [POINT:1,2:x] and more words "_s;
    EXPECT_EQ(parse(notTrailing), (PointingParseResult{notTrailing, std::nullopt, std::nullopt, std::nullopt}));
}
