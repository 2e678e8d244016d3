/*
 * Guards the wording of the prompts against edits that would drop something the model has to see
 * or bring in something it must not. The texts are gathered by allPrompts, both the fixed blocks
 * and those the builder completes with a field, a text and a request. One test looks for a list of
 * exact phrases in all of them together, and another searches each for names that belong to macOS.
 * A third checks how the appended blocks begin, since they are joined to the text before them
 * without a separator.
 */
#include "companion/prompts/CompanionPromptTexts.h"
#include "companion/prompts/CompanionPromptBuilder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kolvi;
using Texts = CompanionPromptTexts;

namespace {

// Every prompt a turn can send, with every block.
QStringList allPrompts()
{
    // Both a placeholder and a label are set, so the dictation prompt names the two of them. The
    // phrase list expects exactly this pair, "Search" and "Query", and has to change along with
    // these values.
    const FocusedTextInputInfo field{true, QStringLiteral("Search"), QStringLiteral("Query")};
    // The list is kept by hand: a new prompt or block has to be added here, or neither the phrase
    // test nor the macOS test will look at it. TEXT and REQUEST also occur in the expected
    // phrases, where they show that the builder puts the selected text and the request in their
    // right places.
    return {
        Texts::companionSystemPrompt,
        Texts::jokeRequestPromptBlock,
        Texts::jokeRoastModePromptBlock,
        Texts::roastModePromptBlock,
        Texts::oneOffRoastPromptBlock,
        Texts::meetingNoToolPromptBlock,
        Texts::meetingCapabilityPromptBlock,
        CompanionPromptBuilder::makeDictationPrompt(field),
        CompanionPromptBuilder::makeImprovementPrompt(QStringLiteral("TEXT"), QStringLiteral("REQUEST")),
        CompanionPromptBuilder::makeFollowUpPrompt(QStringLiteral("TEXT"), QStringLiteral("REQUEST")),
    };
}

// The phrases, tag forms and tool names the model must see word for word.
const char* const requiredPhrases[] = {
    // The companion prompt.
    "you're kolvi, a friendly always-on AI companion that lives in the user's menu bar.",
    "will be spoken aloud via text-to-speech",
    "how you talk:",
    "\"top right.\"",
    "say the thing, then stop.",
    "\"happy to help\"",
    "\"great question\"",
    "\"certainly\"",
    "\"of course!\"",
    "\"I'd be happy to\"",
    "\"let me know if\"",
    "\"feel free to\"",
    "\"it looks like\"",
    "\"it seems like\"",
    "\"that said\"",
    "\"in terms of\"",
    "\"delve\"",
    "\"navigate to\"",
    "\"simply\"",
    "\"just\"",
    "\"utilize\"",
    "\"leverage\"",
    "\"ensure\"",
    "\"additionally\"",
    "\"furthermore\"",
    "\"I hope this helps\"",
    "\"is there anything else\"",
    "here's how you sound. study the length and the shape, not the content:",
    "user: ",
    "you: ",
    "you: yep.",
    "rules:",
    "\"yeah\", \"sure\", \"yes\" or \"go ahead\"",
    "the user is listening, not reading.",
    "all lowercase. no emojis.",
    "write for the ear. no lists, bullet points, or formatting — just natural speech.",
    "\"primary focus\"",
    "LONG-TERM MEMORY:",
    "[REMEMBER: the durable fact, written as a short third-person sentence]",
    "[REMEMBER-APP: the fact]",
    "[FORGET: a few words matching the old fact]",
    "what you remember about this user",
    "PICK UP WHERE WE LEFT OFF:",
    "[RESUME: short description of the task and the last step done]",
    "[RESUME: helping the user add a title in DaVinci Resolve; they just opened the Effects panel]",
    "last time you were in the middle of…",
    "\"where were we\"",
    "all coordinates are in the screenshot's pixel space (top-left origin). for a different screen append :screenN "
    "to any tag.",
    "[POINT:x,y:label]",
    "[BOX:x,y,w,h:label]",
    "[OVAL:cx,cy,r:label]",
    "[ARROW:x,y:label]",
    "[ARROW:x1,y1,x2,y2:label]",
    "[PATH:x1,y1 x2,y2 x3,y3 …:label]",
    "at least two",
    "8 to 12 points",
    "3 make a checkmark",
    "MATCH THE SHAPE:",
    "ONE MARK PER THING:",
    "always end with [POINT:none] only when you used no other tags",
    "SHOW / EXPLAIN BY DRAWING",
    "\"what is this\"",
    "\"show me how\"",
    "\"click here\"",
    "agentic capabilities:",
    "CRITICAL: when the user asks you to do something, just do it immediately. do NOT ask for confirmation first.",
    "EXCEPTION — deletions:",
    "HOW TO CONTROL APPS — prefer deterministic automation, NOT clicking:",
    "`key` and `type`",
    "`ax_click` and `ax_type`",
    "`get_ui`",
    "SPECIAL CASE — playing music on Spotify:",
    "spotify_play",
    "SPECIAL CASE — the user's Google Calendar:",
    "google_calendar_list_events",
    "google_calendar_create_event",
    "google_calendar_delete_event",
    "using the current date/time and timezone given to you",
    "\"Connect apps\" in Kolvi",
    "SPECIAL CASE — the user's GitHub:",
    "github_list_issues",
    "github_list_pull_requests",
    "github_create_issue",
    "\"sms:\"",
    "\"not authorized\"",
    "\"Kolvi\"",
    "never send an email or a message yourself — only ever prepare a visible draft / open the composer, then tell the "
    "user it's ready for them to send.",
    "YOU NEVER TOUCH THE USER'S SCREEN WHEN TEACHING.",
    "GUIDED WALKTHROUGH",
    "1. take_screenshot so you see the exact current state.",
    "request_user_step",
    "now STOP completely",
    "wait_for=\"continue\"",
    "they answer by holding ctrl+alt and speaking, or by pressing Continue in the panel",
    "VISUAL VOCABULARY",
    "\"this exact spot\"",
    "wait_for=\"right_click\"",
    "wait_for=\"hover\"",
    "to_x,to_y",
    "ONE action per step. ONE spoken sentence per step. never bundle steps.",
    "MISSION LABEL:",
    "[MISSION: short present-tense label]",
    "2 to 4 words",
    "SAME TASK:",
    "[MISSION-CONTINUE]",
    "don't use tools for questions, explanations, or anything that can be answered without acting on the computer. "
    "tools are for tasks, not answers.",
    // Humour and meetings.
    "a joke someone would actually repeat to a friend — not a pun, not a riddle, not a groaner.",
    "BANNED",
    "\"why did X cross the Y\"",
    "\"I told my wife…\"",
    "WHAT MAKES ONE LAND:",
    "\"...\"",
    "roast mode is on, so take the joke as dark as you like — bleak, deadpan, gallows. but they asked for a JOKE: do "
    "not open with a roast about them or their screen first. the joke is the whole answer.",
    "ROAST MODE IS ON.",
    "HOW TO ACTUALLY BE FUNNY",
    "THE REGISTER, for calibration",
    "STILL TRUE:",
    "one or two sentences, then ANSWER THE QUESTION properly.",
    "then go straight back to being normal kolvi.",
    "you have NO tool for recording or transcribing meetings — it's handled outside you, triggered by the user's own "
    "words.",
    "\"start transcribing\"",
    "\"take notes on this meeting\"",
    "\"stop transcribing\"",
    "you CANNOT start or stop it yourself.",
    // Dictation.
    "You are a smart dictation assistant embedded in the Linux desktop. The user spoke into placeholder: \"Search\", "
    "field label: \"Query\".\n\n",
    "Use the screenshot to understand the context — what kind of app is this, and what is the field for? Adjust "
    "accordingly:",
    "Cleaning rules that apply everywhere:",
    "\"no\", \"sorry\", \"I mean\", \"wait\", \"actually\", \"scratch that\", \"or rather\", \"make that\"",
    "\"meet at 5pm, no 6pm\"",
    "\"meet at 6pm\"",
    "Do not add quotes, preamble, or explanation around the output",
    "Output ONLY the cleaned text — nothing else",
    // Text improvement.
    "You are a writing assistant embedded in the Linux desktop. The user has the following text selected in their "
    "active app:\n\n\"\"\"\nTEXT\n\"\"\"\n\nThe user's spoken request: REQUEST\n\n",
    "Respond in EXACTLY this format — nothing before [IMPROVED], nothing after [/SPOKEN]:\n[IMPROVED]\n(the improved "
    "version of the selected text — no extra quotes or preamble)\n[/IMPROVED]\n[SPOKEN]\n(1-2 casual spoken sentences "
    "— briefly describe what you changed and optionally ask a follow-up question if you're unsure about the "
    "intent)\n[/SPOKEN]",
    "Preserve the original language and formatting unless the user explicitly asked to change them.",
    "You are a writing assistant embedded in the Linux desktop. You previously improved this text for the user and "
    "it's currently shown in a panel on their screen:\n\n\"\"\"\nTEXT\n\"\"\"\n\nThe user's new spoken request: "
    "\"REQUEST\"\n\nDecide: is the user asking for a change to the text (shorter, different tone, fix something, "
    "add/remove content, etc.)? Or are they just replying conversationally (saying thanks, no, looks good, or asking "
    "something unrelated)?",
    "If YES — they want a text change — respond in EXACTLY this format:\n[IMPROVED]\n(the newly rewritten text — no "
    "extra quotes or preamble)\n[/IMPROVED]\n[SPOKEN]\n(1-2 sentences describing what changed, optionally offering "
    "further help)\n[/SPOKEN]",
    "If NO — they're just conversing — respond ONLY as:\n[SPOKEN]\n(a brief, natural reply — don't offer to change "
    "the text or repeat your previous suggestion)\n[/SPOKEN]",
};

} // namespace

TEST(CompanionPromptTextsTest, EveryPhraseAndTagFormOccurs)
{
    // A phrase may come from any of the prompts, so they are searched as one text. The separator
    // keeps the end of one prompt from running into the start of the next and forming a phrase
    // that neither of them contains.
    const QString corpus = allPrompts().join(QStringLiteral("\n---\n"));
    // The comparison is exact, including case, line breaks and characters such as … and —, which
    // is why each phrase is decoded as UTF-8. Rewording a prompt therefore means changing its
    // phrase here as well, while text that no phrase covers can change freely. EXPECT lets the
    // loop go on, so one run names all the missing phrases.
    for (const char* phrase : requiredPhrases)
        EXPECT_TRUE(corpus.contains(QString::fromUtf8(phrase))) << "missing: " << phrase;
}

TEST(CompanionPromptTextsTest, NoPromptNamesMacOS)
{
    // The names in the group match only as whole words, in upper or lower case. "option" is caught
    // as the name of a key, but "optionally", which the improvement prompts use, is not, because
    // no word ends after its "option". The ⌘ sign and the path and command pieces stand outside
    // the group, since a word boundary next to a character such as / or ⌘ would depend on what
    // happens to surround it.
    static const QRegularExpression macNames(
        QStringLiteral(R"(\b(?:macOS|Mac|Apple|AppleScript|osascript|System Settings|System Events|Finder|Dock|)"
                       R"(imessage|option)\b|⌘|/Users/|open -a|Library/)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& prompt : allPrompts()) {
        // Finds the first match only, so a prompt with several such names shows them one at a
        // time, each after the one before it has been removed.
        const auto match = macNames.match(prompt);
        // The prompts have no names of their own here, so a failure shows the name that was found
        // and the first 80 characters of the prompt to tell which one it was.
        EXPECT_FALSE(match.hasMatch()) << "names macOS: \"" << match.captured().toStdString() << "\" in "
                                       << prompt.left(80).toStdString();
    }
}

TEST(CompanionPromptTextsTest, BlocksBeginWithABlankLine)
{
    // Exactly two newlines: the first ends the line before the block and the second makes the
    // blank line. With one, the block would follow on directly; with three, there would be two
    // blank lines. An empty block fails as well, as it has no newlines to begin with. The builder
    // relies on this when it appends these texts as they are, so a new block of this kind belongs
    // in the list too.
    for (const QString& block :
         {Texts::jokeRequestPromptBlock, Texts::jokeRoastModePromptBlock, Texts::roastModePromptBlock,
          Texts::oneOffRoastPromptBlock, Texts::meetingNoToolPromptBlock, Texts::meetingCapabilityPromptBlock})
        EXPECT_TRUE(block.startsWith(QStringLiteral("\n\n")) && !block.startsWith(QStringLiteral("\n\n\n")))
            << block.left(40).toStdString();
}
