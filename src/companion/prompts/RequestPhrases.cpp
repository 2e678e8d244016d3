/*
 * Sorts a request transcript into yes/no traits by testing it against fixed phrase tables, keeping
 * nothing between calls. The text is prepared in three forms, lowered, normalised and without
 * punctuation, and each table is tested against one of them. The traits are worked out
 * independently, so one request can set several and none takes precedence here. The tables are
 * filled during static initialisation, so traitsOf must not be called from another file's static
 * initialiser.
 */
#include "companion/prompts/RequestPhrases.h"

#include "companion/prompts/CompanionPromptTexts.h"
#include "companion/prompts/PhraseText.h"

#include <algorithm>

namespace kolvi {

using PhraseText::containsAny;
using PhraseText::wordCount;

namespace {

// A plain substring search, so an entry is also found inside a longer word: an entry "call" would
// match "called". Only the text has been lowered, so the entries must be lower case themselves. An
// empty table gives false.
bool containsAnyWord(const QString& lowered, const QStringList& words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString& word) { return lowered.contains(word); });
}

} // namespace

// No language is detected first, so the Swedish entries simply stand beside the English ones. Some
// entries are shared with visualHelpPhrases: "how do i export this" sets both traits through "how
// do i", while "visa mig" is in this table only. Entries stay in lower case, å, ä and ö included,
// because they are tested against the lowered text.
const QStringList RequestPhrases::walkthroughPhrases = {
    QStringLiteral("show me how"),      QStringLiteral("show me the"),  QStringLiteral("teach me"),
    QStringLiteral("walk me through"),  QStringLiteral("guide me"),     QStringLiteral("how do i"),
    QStringLiteral("how do you"),       QStringLiteral("how can i"),    QStringLiteral("how would i"),
    QStringLiteral("how to"),           QStringLiteral("step by step"), QStringLiteral("one step at a time"),
    QStringLiteral("click by click"),   QStringLiteral("next step"),    QStringLiteral("what do i do"),
    QStringLiteral("what should i do"), QStringLiteral("where do i"),   QStringLiteral("visa mig"),
    QStringLiteral("lär mig"),          QStringLiteral("hur gör jag"),  QStringLiteral("hur gör man"),
    QStringLiteral("steg för steg"),    QStringLiteral("vad gör jag"),  QStringLiteral("var hittar jag"),
};

// Nothing here knows how many displays are attached; the wording alone decides. Each pairing of
// position and noun is therefore an entry of its own.
const QStringList RequestPhrases::otherScreenPhrases = {
    QStringLiteral("other screen"),   QStringLiteral("second screen"), QStringLiteral("first screen"),
    QStringLiteral("both screens"),   QStringLiteral("all screens"),   QStringLiteral("other display"),
    QStringLiteral("second display"), QStringLiteral("other monitor"), QStringLiteral("second monitor"),
    QStringLiteral("both monitors"),  QStringLiteral("left screen"),   QStringLiteral("right screen"),
    QStringLiteral("left monitor"),   QStringLiteral("right monitor"), QStringLiteral("andra skärmen"),
    QStringLiteral("båda skärmarna"), QStringLiteral("andra skärm"),
};

// Single everyday verbs stand here with no word limit, so this trait is set easily and often
// together with others: "how do i fix this" sets it through "fix", and the walkthrough and visual
// help traits through "how do i".
const QStringList RequestPhrases::improvementPhrases = {
    QStringLiteral("improve"),
    QStringLiteral("rewrite"),
    QStringLiteral("rephrase"),
    QStringLiteral("paraphrase"),
    QStringLiteral("fix"),
    QStringLiteral("correct"),
    QStringLiteral("edit"),
    QStringLiteral("make it"),
    QStringLiteral("make this"),
    QStringLiteral("shorter"),
    QStringLiteral("shorten"),
    QStringLiteral("longer"),
    QStringLiteral("lengthen"),
    QStringLiteral("expand"),
    QStringLiteral("simplify"),
    QStringLiteral("summarize"),
    QStringLiteral("summarise"),
    QStringLiteral("formal"),
    QStringLiteral("informal"),
    QStringLiteral("casual"),
    QStringLiteral("professional"),
    QStringLiteral("polish"),
    QStringLiteral("clean up"),
    QStringLiteral("reword"),
    QStringLiteral("rework"),
    QStringLiteral("tighten"),
    QStringLiteral("phrase this"),
    QStringLiteral("word this"),
    QStringLiteral("punch up"),
    QStringLiteral("punch this up"),
    QStringLiteral("spruce"),
    QStringLiteral("touch up"),
    QStringLiteral("tidy"),
    QStringLiteral("translate"),
    QStringLiteral("grammar"),
    QStringLiteral("spelling"),
    QStringLiteral("change the tone"),
    QStringLiteral("change the style"),
    QStringLiteral("change this"),
    QStringLiteral("change it"),
    QStringLiteral("redo this"),
    QStringLiteral("try again"),
};

const QStringList RequestPhrases::visualHelpPhrases = {
    QStringLiteral("show me"),     QStringLiteral("show us"),         QStringLiteral("how do i"),
    QStringLiteral("how do you"),  QStringLiteral("how can i"),       QStringLiteral("how would i"),
    QStringLiteral("how to"),      QStringLiteral("walk me through"), QStringLiteral("guide me"),
    QStringLiteral("where do i"),  QStringLiteral("where is"),        QStringLiteral("where's"),
    QStringLiteral("where can i"), QStringLiteral("which button"),    QStringLiteral("can you show"),
    QStringLiteral("teach me"),    QStringLiteral("demonstrate"),     QStringLiteral("point to"),
    QStringLiteral("point at"),    QStringLiteral("point out"),       QStringLiteral("take me to"),
    QStringLiteral("find the"),
};

// Entries are whole ways of asking, not the bare word "joke", so "explain this joke" does not
// count as asking for one.
const QStringList RequestPhrases::jokePhrases = {
    QStringLiteral("tell me a joke"),
    QStringLiteral("tell me another joke"),
    QStringLiteral("tell a joke"),
    QStringLiteral("got any jokes"),
    QStringLiteral("got a joke"),
    QStringLiteral("know any jokes"),
    QStringLiteral("say something funny"),
    QStringLiteral("make me laugh"),
    QStringLiteral("tell me something funny"),
    QStringLiteral("another joke"),
    QStringLiteral("hit me with a joke"),
};

// The verb is listed with its object, so "roast my code" matches and "roast chicken recipe" does
// not.
const QStringList RequestPhrases::roastPhrases = {
    QStringLiteral("roast me"),
    QStringLiteral("roast my"),
    QStringLiteral("roast this"),
    QStringLiteral("roast it"),
    QStringLiteral("go ahead and roast"),
    QStringLiteral("make fun of me"),
    QStringLiteral("make fun of my"),
    QStringLiteral("insult me"),
    QStringLiteral("be mean to me"),
    QStringLiteral("destroy me"),
    QStringLiteral("cook me"),
};

// These are compared with the entire text, not searched for within it, so "thanks" matches but
// "thanks for the file" does not. The longest entries have three words, which is the limit in
// traitsOf; a longer entry would need that limit raised too. Forms with and without the apostrophe
// are both listed, so either spelling is recognised.
const QStringList RequestPhrases::greetingOrThanksPhrases = {
    QStringLiteral("hello"),
    QStringLiteral("hi"),
    QStringLiteral("hey"),
    QStringLiteral("yo"),
    QStringLiteral("hiya"),
    QStringLiteral("howdy"),
    QStringLiteral("hello there"),
    QStringLiteral("hi there"),
    QStringLiteral("hey there"),
    QStringLiteral("good morning"),
    QStringLiteral("good afternoon"),
    QStringLiteral("good evening"),
    QStringLiteral("how are you"),
    QStringLiteral("how's it going"),
    QStringLiteral("hows it going"),
    QStringLiteral("what's up"),
    QStringLiteral("whats up"),
    QStringLiteral("sup"),
    QStringLiteral("thanks"),
    QStringLiteral("thank you"),
    QStringLiteral("thanks a lot"),
    QStringLiteral("cheers"),
    QStringLiteral("nice"),
    QStringLiteral("cool"),
    QStringLiteral("great"),
    QStringLiteral("perfect"),
    QStringLiteral("bye"),
    QStringLiteral("goodbye"),
    QStringLiteral("see you"),
    QStringLiteral("good night"),
    QStringLiteral("goodnight"),
};

RequestTraits RequestPhrases::traitsOf(const QString& transcript)
{
    const QString lowered = transcript.toLower();
    const QString normalized = PhraseText::normalized(transcript);
    // The limit is inclusive and counts the asking phrase itself. "could you tell me a joke about
    // cats and dogs" has ten words and passes; with "please" added it has eleven and is no joke
    // request.
    const bool isShort = wordCount(normalized) <= 10;
    // The greeting lookup is exact, so a closing mark as in "thanks!" would make it miss if
    // punctuation were kept.
    const QString bare = PhraseText::normalizedWithoutPunctuation(transcript);
    // Designated initialisers must follow the order in which RequestTraits declares its members,
    // so a new trait goes in the same position in both places. One left out here keeps its
    // default, false.
    return RequestTraits{
        .wantsGuidedWalkthrough = containsAny(lowered, walkthroughPhrases),
        .mentionsOtherScreens = containsAny(lowered, otherScreenPhrases),
        .isTextImprovementRequest = containsAny(lowered, improvementPhrases),
        .isVisualHelpRequest = containsAny(lowered, visualHelpPhrases),
        .isJokeRequest = isShort && containsAny(normalized, jokePhrases),
        .isRoastRequest = isShort && containsAny(normalized, roastPhrases),
        .isGreetingOrThanks = wordCount(bare) <= 3 && greetingOrThanksPhrases.contains(bare),
        .mentionsMeetings = containsAnyWord(lowered, CompanionPromptTexts::meetingRequestWords),
    };
}

} // namespace kolvi
