/*
 * Feeds MeetingTranscript recognition results by hand and compares the segments it keeps. A result
 * is trimmed and dropped if blank, compared with the other side's latest segment to find an echo,
 * and joined to the last segment if the same speaker is still talking. These rules are covered by
 * tables run through one parameterised test; separate tests cover the normalizing behind the echo
 * comparison and the sorting by offset.
 */
#include "meetings/MeetingTranscript.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

constexpr auto you = MeetingSpeaker::you;
constexpr auto others = MeetingSpeaker::others;

// One recognition result, listed in the order of arrival, with its offset in seconds from the
// meeting's start.
struct Heard {
    MeetingSpeaker speaker;
    QString text;
    double offset;
};

struct Expected {
    MeetingSpeaker speaker;
    QString text;
    double offset;
};

// The name becomes part of the test's name, so it must be unique within its suite and made of
// letters, digits and underscores.
struct TranscriptCase {
    const char* name;
    std::vector<Heard> heard;
    std::vector<Expected> segments;
};

class TranscriptTable : public ::testing::TestWithParam<TranscriptCase> { };

} // namespace

TEST_P(TranscriptTable, KeepsDropsAndMergesResults)
{
    MeetingTranscript transcript;
    for (const Heard& result : GetParam().heard)
        transcript.append(result.speaker, result.text, result.offset);
    const QList<MeetingSegment>& segments = transcript.segments();
    // Asserted and not just expected, because the loop below indexes segments up to the expected
    // count.
    ASSERT_EQ(size_t(segments.size()), GetParam().segments.size());
    for (size_t i = 0; i < GetParam().segments.size(); ++i) {
        const Expected& expected = GetParam().segments[i];
        EXPECT_EQ(segments[qsizetype(i)].speaker, expected.speaker) << i;
        EXPECT_EQ(segments[qsizetype(i)].text, expected.text) << i;
        EXPECT_DOUBLE_EQ(segments[qsizetype(i)].offset, expected.offset) << i;
        EXPECT_FALSE(segments[qsizetype(i)].id.isNull());
    }
}

// Normalizes to "lets ship it on friday okay", which contains the words the microphone repeats in
// the first cases.
static const QString shipIt = QStringLiteral("Let's ship it on Friday, okay?");

INSTANTIATE_TEST_SUITE_P(
    Echo, TranscriptTable,
    ::testing::Values(TranscriptCase{"microphone_repeats_the_loudspeaker",
                                     {{others, shipIt, 10.0}, {you, QStringLiteral("let's ship it on friday"), 12.5}},
                                     {{others, shipIt, 10.0}}},
                      TranscriptCase{"exactly_the_window_later_is_no_echo",
                                     {{others, shipIt, 10.0}, {you, QStringLiteral("let's ship it on friday"), 18.0}},
                                     {{others, shipIt, 10.0}, {you, QStringLiteral("let's ship it on friday"), 18.0}}},
                      TranscriptCase{"the_call_echoing_the_user_longer_text_contains_the_earlier",
                                     {{you, QStringLiteral("ship it friday"), 3.0},
                                      {others, QStringLiteral("Ship it Friday, everyone"), 4.0}},
                                     {{you, QStringLiteral("ship it friday"), 3.0}}},
                      TranscriptCase{"short_texts_equal_after_normalizing",
                                     {{others, QStringLiteral("yes"), 1.0}, {you, QStringLiteral("Yes."), 2.0}},
                                     {{others, QStringLiteral("yes"), 1.0}}},
                      TranscriptCase{"short_text_contained_but_not_equal",
                                     {{others, QStringLiteral("yes please"), 1.0}, {you, QStringLiteral("yes"), 2.0}},
                                     {{others, QStringLiteral("yes please"), 1.0}, {you, QStringLiteral("yes"), 2.0}}},
                      TranscriptCase{"merged_segment_counts_from_its_first_piece",
                                     {{others, QStringLiteral("we start with the roadmap"), 0.0},
                                      {others, QStringLiteral("then the budget review"), 9.0},
                                      {you, QStringLiteral("then the budget review"), 9.5}},
                                     {{others, QStringLiteral("we start with the roadmap then the budget review"), 0.0},
                                      {you, QStringLiteral("then the budget review"), 9.5}}},
                      TranscriptCase{"only_the_latest_other_segment_in_the_window_is_compared",
                                     {{others, QStringLiteral("the launch is on monday"), 1.0},
                                      {you, QStringLiteral("sounds good to me"), 2.0},
                                      {others, QStringLiteral("any questions"), 3.0},
                                      {you, QStringLiteral("the launch is on monday"), 4.0}},
                                     {{others, QStringLiteral("the launch is on monday"), 1.0},
                                      {you, QStringLiteral("sounds good to me"), 2.0},
                                      {others, QStringLiteral("any questions"), 3.0},
                                      {you, QStringLiteral("the launch is on monday"), 4.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Results in a row from one speaker share a segment that keeps the first one's offset. "ship it"
// already ends "we should ship it" and is dropped; "today" then joins after a space, still at 1.0.
// Unlike the echo comparison, the suffix test takes the text as it stands, so "Ship it" is added
// again. Trimming leaves nothing of a blank result to add.
INSTANTIATE_TEST_SUITE_P(Merge, TranscriptTable,
                         ::testing::Values(TranscriptCase{"same_speaker_suffix_is_dropped_and_new_words_join",
                                                          {{you, QStringLiteral("we should ship it"), 1.0},
                                                           {you, QStringLiteral("ship it"), 2.0},
                                                           {you, QStringLiteral("today"), 3.0}},
                                                          {{you, QStringLiteral("we should ship it today"), 1.0}}},
                                           TranscriptCase{"suffix_test_compares_case",
                                                          {{you, QStringLiteral("we should ship it"), 1.0},
                                                           {you, QStringLiteral("Ship it"), 2.0}},
                                                          {{you, QStringLiteral("we should ship it Ship it"), 1.0}}},
                                           TranscriptCase{"other_speaker_opens_a_new_segment",
                                                          {{you, QStringLiteral("hello there"), 1.0},
                                                           {others, QStringLiteral("good morning"), 20.0},
                                                           {you, QStringLiteral("how are you"), 30.0}},
                                                          {{you, QStringLiteral("hello there"), 1.0},
                                                           {others, QStringLiteral("good morning"), 20.0},
                                                           {you, QStringLiteral("how are you"), 30.0}}},
                                           TranscriptCase{"blank_results_are_never_added",
                                                          {{you, QStringLiteral("  \n\t "), 1.0},
                                                           {others, QStringLiteral("  agenda first \n"), 2.0},
                                                           {others, QString(), 3.0}},
                                                          {{others, QStringLiteral("agenda first"), 2.0}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeetingTranscript, EchoNormalizingKeepsOnlyWordsOfLettersAndNumbers)
{
    EXPECT_EQ(MeetingTranscript::echoNormalized(QStringLiteral("Let's ship it on Friday, okay?")),
              QStringLiteral("lets ship it on friday okay"));
    // Tabs and line breaks are removed, not turned into spaces, so "Q3" and "numbers" run
    // together; runs of spaces shrink to one, and letters outside ASCII are kept and lowercased.
    EXPECT_EQ(MeetingTranscript::echoNormalized(QStringLiteral("  Q3\tnumbers:\n  Zürich  ÉTÉ 🚀 ")),
              QStringLiteral("q3numbers zürich été"));
    EXPECT_EQ(MeetingTranscript::echoNormalized(QStringLiteral("?!")), QString());
    // Both normalize to an empty text, yet that is no echo; otherwise results of mere punctuation
    // would match each other.
    EXPECT_FALSE(MeetingTranscript::isLikelyEcho(QStringLiteral("?!"), QStringLiteral("...")));
}

TEST(MeetingTranscript, SortedOrdersByOffsetKeepingEqualOnesInOrder)
{
    MeetingTranscript transcript;
    // The speakers alternate so that three segments remain; two results in a row from one speaker
    // would be joined.
    transcript.append(others, QStringLiteral("late"), 20.0);
    transcript.append(you, QStringLiteral("early"), 5.0);
    transcript.append(others, QStringLiteral("as early"), 5.0);
    QStringList texts;
    for (const MeetingSegment& segment : transcript.sorted())
        texts << segment.text;
    // "early" and "as early" are both at 5.0, so only a stable sort is sure to keep them in the
    // order they were added.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("early"), QStringLiteral("as early"), QStringLiteral("late")}));
}
