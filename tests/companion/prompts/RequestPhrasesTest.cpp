/*
 * Checks which traits are read from what the user said, such as a wish for a walkthrough, a joke
 * or a better text. Each test hands a table of transcripts and a pointer to one bool member of
 * RequestTraits to expectTable(), which works out all traits for each text and compares that one.
 * The rows that expect false mark the limits of a phrase list or a word count.
 */
#include "companion/prompts/RequestPhrases.h"

#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct PhraseCase {
    const char* transcript;
    bool expected;
};

// One trait of the request, read from the traits worked out for its text.
using Trait = bool RequestTraits::*;

// The member pointer lets one loop serve every trait. A failure prints the transcript, since the
// line reported is the same for all rows.
void expectTable(Trait trait, std::initializer_list<PhraseCase> cases)
{
    for (const PhraseCase& c : cases)
        EXPECT_EQ(RequestPhrases::traitsOf(QString::fromUtf8(c.transcript)).*trait, c.expected)
            << "transcript: \"" << c.transcript << '"';
}

} // namespace

TEST(RequestPhrasesTest, GuidedWalkthrough)
{
    // Case does not matter, and Swedish phrases count like English ones. "howdoi" fails because
    // the blanks are part of the phrase.
    expectTable(&RequestTraits::wantsGuidedWalkthrough,
                {
                    {"Show me how to crop this", true},
                    {"HOW DO I export", true},
                    {"can you take it step by step", true},
                    {"Lär mig att klippa video", true},
                    {"var hittar jag inställningarna", true},
                    {"howdoi", false},
                    {"what is this button", false},
                    {"", false},
                });
}

TEST(RequestPhrasesTest, OtherScreens)
{
    // The Swedish row in capitals passes only if Å and Ä are folded too, which lower-casing of
    // ASCII letters alone would not do. Naming a single screen, as in "the screen", is not enough.
    expectTable(&RequestTraits::mentionsOtherScreens,
                {
                    {"what's on my Second Monitor", true},
                    {"look at both screens", true},
                    {"titta på båda skärmarna", true},
                    {"TITTA PÅ BÅDA SKÄRMARNA", true},
                    {"vad står på andra skärmen", true},
                    {"vad är det på min skärm", false},
                    {"the screen", false},
                    {"", false},
                });
}

TEST(RequestPhrasesTest, TextImprovementMatchesInsideWords)
{
    // Phrases are searched as plain parts of the text: "prefix" contains "fix" and "credit"
    // contains "edit". Matching whole words only would turn such rows false.
    expectTable(&RequestTraits::isTextImprovementRequest,
                {
                    {"add a prefix", true},
                    {"give them credit", true},
                    {"I'm tidying up", true},
                    {"make this shorter", true},
                    {"Translate to French", true},
                    {"try again", true},
                    {"what time is it", false},
                    {"", false},
                });
}

TEST(RequestPhrasesTest, VisualHelp)
{
    // Traits do not exclude each other. "make this shorter" is a text improvement and no visual
    // help, but "how do i" in front of it makes it visual help and a walkthrough at once.
    expectTable(&RequestTraits::isVisualHelpRequest,
                {
                    {"how do i make this shorter", true},
                    {"Where's the export button", true},
                    {"point at the clock", true},
                    {"find the settings", true},
                    {"make this shorter", false},
                    {"", false},
                });
    // "how do i" is a walkthrough phrase too.
    EXPECT_TRUE(RequestPhrases::traitsOf(QStringLiteral("how do i make this shorter")).wantsGuidedWalkthrough);
}

TEST(RequestPhrasesTest, JokeRequestsHaveAtMostTenWords)
{
    // The request ending in "browser tabs" has exactly ten words and passes; "please" makes it
    // eleven and fails. Blanks and line breaks at the ends do no harm.
    expectTable(&RequestTraits::isJokeRequest,
                {
                    {"tell me a joke!", true},
                    {"  Tell me a joke  \n", true},
                    {"tell me a joke about my twelve open browser tabs", true},
                    {"tell me a joke about my twelve open browser tabs please", false},
                    // Tabs do not separate words.
                    {"tell\tme\ta\tjoke\tabout\tmy\ttwelve\topen\tbrowser\ttabs\tplease", false},
                    {"make me laugh", true},
                    {"a joke", false},
                    {"", false},
                });
}

TEST(RequestPhrasesTest, RoastRequests)
{
    // The same limit holds here: the row ending in "mine now" has ten words, and "right" makes it
    // eleven.
    expectTable(&RequestTraits::isRoastRequest,
                {
                    {"roast me", true},
                    {"Roast my code", true},
                    {"go ahead and roast this whole desktop of mine now", true},
                    {"go ahead and roast this whole desktop of mine right now", false},
                    {"toast me", false},
                    {"", false},
                });
}

TEST(RequestPhrasesTest, GreetingsMustBeTheWholeRequest)
{
    // Punctuation and blanks are dropped only at the ends, so "¿hello?" matches while the comma
    // inside "hello, there" prevents it. "..." has nothing left after that and is no greeting.
    expectTable(&RequestTraits::isGreetingOrThanks,
                {
                    {"Hi!", true},
                    {"  thanks.  ", true},
                    {"thanks a lot!", true},
                    {"¿hello?", true},
                    {"What's up?", true},
                    {"hi there friend", false},
                    {"good morning to you", false},
                    {"hello, there", false},
                    {"hello there", true},
                    // A typographic apostrophe is not the table's.
                    {"what’s up", false},
                    {"", false},
                    {"...", false},
                });
}
