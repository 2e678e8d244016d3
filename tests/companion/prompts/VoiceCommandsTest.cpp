/*
 * Checks which spoken requests are handled as built-in commands and which go on as an ordinary
 * turn. The main table runs recognise() with a flag for a running meeting and a callback that
 * hands over a pending offer to transcribe, and it checks the command found as well as whether the
 * callback was called. The last two tests call single predicates to pin down how words are counted
 * and who has to normalise the text.
 */
#include "companion/prompts/VoiceCommands.h"

#include <gtest/gtest.h>

using namespace kolvi;
using Command = VoiceCommands::Command;

namespace {

// One request with the state it is spoken in, the command it must give, and whether it uses up the
// meeting offer.
struct CommandCase {
    const char* transcript;
    bool isTranscribingMeeting;
    // What the callback answers when it is asked; it has no effect in rows where recognise() never
    // calls it.
    bool meetingOffered;
    std::optional<Command> expected; // none: the request becomes a turn
    bool offerConsumed;
};

// Turns the result into text, so a failed check prints a readable name. The switch has no default,
// which lets the compiler warn when a new command is not handled here.
const char* nameOf(std::optional<Command> command)
{
    if (!command)
        return "turn";
    switch (*command) {
    case Command::keysWalkthrough:
        return "keys";
    case Command::capabilitiesIntro:
        return "capabilities";
    case Command::stopMeeting:
        return "stop meeting";
    case Command::startMeeting:
        return "start meeting";
    }
    return "?";
}

constexpr std::optional<Command> turn = std::nullopt;

} // namespace

TEST(VoiceCommandsTest, RequestsBecomeCommandsOrTurns)
{
    // Keys, capabilities and stopping are settled before the offer is looked at, so they leave it
    // in place; every other row uses it up, even a plain turn. "which keys and what can you do"
    // shows that keys come before capabilities. "yesterday" and "startled" only begin like an
    // acceptance and stay turns, and so does "yes please do it now", which is longer than a short
    // yes. While a meeting runs, neither "start transcribing" nor an accepted offer starts
    // another.
    const CommandCase cases[] = {
        {"Which keys do I press?", false, false, Command::keysWalkthrough, false},
        {"  WHAT SHORTCUT starts you\n", false, false, Command::keysWalkthrough, false},
        {"is there a hotkeys list", false, false, Command::keysWalkthrough, false},
        {"how do I talk to you", false, false, Command::keysWalkthrough, false},
        {"tell me please which keys i should press to start talking now", false, false, turn, true},
        {"what can you do", false, false, Command::capabilitiesIntro, false},
        {"What can you do, tell me", false, false, Command::capabilitiesIntro, false},
        {"tell me now what can you do for me", false, false, Command::capabilitiesIntro, false},
        {"so tell me now what can you do for me", false, false, turn, true},
        {"which keys and what can you do", false, false, Command::keysWalkthrough, false},
        {"stop transcribing", true, false, Command::stopMeeting, false},
        {"okay, the meeting is over.", true, false, Command::stopMeeting, false},
        {"can you stop transcribing", true, false, turn, true},
        {"stop transcribing", false, false, turn, true},
        {"start transcribing", false, false, Command::startMeeting, true},
        {"please transcribe the call", false, false, Command::startMeeting, true},
        {"start transcribing", true, false, turn, true},
        {"could you start transcribing", false, false, turn, true},
        {"is it possible to record this meeting", false, false, turn, true},
        {"Yes.", false, true, Command::startMeeting, true},
        {"yes", false, false, turn, true},
        {"yes please do it now", false, true, turn, true},
        {"yesterday", false, true, turn, true},
        {"sure thing", false, true, Command::startMeeting, true},
        {"Let's go!", false, true, Command::startMeeting, true},
        {"go ahead then", false, true, Command::startMeeting, true},
        {"startled", false, true, turn, true},
        {"yes", true, true, turn, true},
        {"no thanks", false, true, turn, true},
        {"open the terminal", false, false, turn, true},
        {"", false, true, turn, true},
    };
    for (const CommandCase& c : cases) {
        // Set anew for each row, because the callback only ever sets it to true.
        bool offerTaken = false;
        const std::optional<Command> found =
            VoiceCommands::recognise(QString::fromUtf8(c.transcript), c.isTranscribingMeeting, [&] {
                // Being called is what uses up the offer, whatever the answer is, so the call
                // itself is recorded.
                offerTaken = true;
                return c.meetingOffered;
            });
        EXPECT_STREQ(nameOf(found), nameOf(c.expected))
            << "\"" << c.transcript << "\" meeting running: " << c.isTranscribingMeeting
            << ", offered: " << c.meetingOffered;
        // Checked apart from the command, because a turn with the offer wrongly kept would let a
        // later "yes" start a meeting.
        EXPECT_EQ(offerTaken, c.offerConsumed) << "offer consumed by \"" << c.transcript << '"';
    }
}

TEST(VoiceCommandsTest, WordsAreCountedAtSingleSpacesOnly)
{
    // A tab joins two words into one, so this ten-word request stays within the limit of nine.
    EXPECT_TRUE(VoiceCommands::isCapabilitiesQuestion(QStringLiteral("so\ttell me now what can you do for me")));
    // With a blank in place of the tab the request has ten words, one over the limit.
    EXPECT_FALSE(VoiceCommands::isCapabilitiesQuestion(QStringLiteral("so tell me now what can you do for me")));
    // Repeated blanks make no empty words.
    EXPECT_TRUE(VoiceCommands::isAcceptingMeetingOffer(QStringLiteral("yes    please")));
}

TEST(VoiceCommandsTest, AbilityOpenersAreReadFromTheTextAsGiven)
{
    EXPECT_TRUE(VoiceCommands::isAbilityQuestion(QStringLiteral("do you support notes")));
    // The caller normalises: capitals are not matched here.
    EXPECT_FALSE(VoiceCommands::isAbilityQuestion(QStringLiteral("Can You")));
    // The stop command is refused all the same, so asking about the ability does not end a
    // meeting.
    EXPECT_FALSE(VoiceCommands::isStopMeetingCommand(QStringLiteral("Can You stop transcribing")));
}
