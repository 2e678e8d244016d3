/*
 * Runs TurnErrorHandling::handleTurnError against fakes and checks what a failed or cancelled turn
 * leaves behind. The fakes and callbacks of ErrorRig write into one shared list of steps, so a
 * test can compare the order across speech, agent, voice state and turn, not just whether each was
 * reached. The cancel token is shared by the test and the handling, and firing it before or during
 * the call decides how much of the error path runs. A rig's lists are never cleared, so each call
 * to the handling gets a rig of its own.
 */
#include "companion/FakeSpeechParts.h"

#include "companion/FakeAgentSession.h"
#include "companion/FakeTurnControl.h"
#include "companion/system/CompanionAnalytics.h"
#include "companion/turn/TurnErrorHandling.h"

#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

namespace {

struct RecordingEvents : CompanionAnalytics {
    QStringList events;
    void send(const QString& event, const QVariantMap& properties) override
    {
        // Only the "error" property is kept. Without one, the entry is the event's name with a
        // trailing space, as value() then gives an invalid variant that turns into an empty
        // string.
        events << event + QLatin1Char(' ') + properties.value(QStringLiteral("error")).toString();
    }
};

// What the error handling did, in order.
struct ErrorRig {
    FakeClock clock;
    TestLog log{clock};
    RecordingEvents analytics;
    QStringList console;
    // Declared before the two fakes that are given it, since members are built in declaration
    // order.
    QStringList steps;
    FakeTurnControl turn{steps};
    FakeAgentSession agent{steps};
    CancelTokenPtr cancel = CancelToken::create();
    VoiceStateRecord voice{clock, CompanionVoiceState::processing};
    // A newer request comes in while the agent is reset (a step it waited for let it through).
    bool resetLetsNewerRequestIn = false;

    // Comes after everything it is given. Its lambdas capture this, so a rig must stay where it
    // was built.
    TurnErrorHandling handling{{
        .log = log.log,
        .analytics = analytics,
        .console = [this](const QString& line) { console << line; },
        .silenceTurnSpeech = [this] { steps << QStringLiteral("silence turn speech"); },
        .agent = agent,
        .voice = voice.voice,
        .turn = turn,
    }};

    ErrorRig()
    {
        // The flag is read when the reset happens, so a test can set it after the rig is built.
        agent.onReset = [this] {
            if (resetLetsNewerRequestIn)
                cancel->cancel();
        };
        QObject::connect(&voice.voice, &VoiceState::stateChanged, &voice.voice, [this](CompanionVoiceState state) {
            steps << QStringLiteral("voice ") + voiceStateName(state);
        });
    }

    QStringList endLines()
    {
        QStringList ends;
        // Whatever the log puts in front of the marker is cut off, so the comparison covers only
        // the marker and the reason after it.
        for (const QString& line : log.text().split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("■ END ")))
                ends << line.mid(line.indexOf(QStringLiteral("■ END ")));
        return ends;
    }
};

const Error proxy500 = Error::plain("ClaudeAPI", 500, "API Error (500): upstream overloaded");

} // namespace

TEST(TurnErrorHandling, AFailureIsAnsweredWithTheApologyAndTheCompanionComesToRest)
{
    ErrorRig rig;
    rig.handling.handleTurnError(Result<QString>::failure(proxy500), rig.cancel);

    // The reset comes before the voice state, the hiding and the watchdog, because a newer request
    // that gets in during the reset must find those three untouched.
    EXPECT_EQ(rig.steps,
              (QStringList{"silence turn speech", "system voice: Sorry, something went wrong.", "reset agent",
                           "voice idle", "hide", "watchdog off"}));
    EXPECT_EQ(rig.analytics.events, QStringList{"response_error API Error (500): upstream overloaded"});
    EXPECT_EQ(rig.console,
              QStringList{"⚠️ Companion response error: the language model's request failed: API Error (500): "
                          "upstream overloaded"});
    EXPECT_EQ(rig.endLines(), QStringList{"■ END done"});
    EXPECT_TRUE(rig.log.text().contains(QStringLiteral("API Error (500): upstream overloaded")));
}

// The console names what failed in words, never by the client's own codes.
TEST(TurnErrorHandling, TheConsoleSaysWhatFailedInWords)
{
    // The error's domain picks the opening words. The code doesn't: ClaudeAPI gives the same
    // opening for -3 here as for 500 in the test above.
    const struct {
        Error error;
        const char* line;
    } cases[] = {
        {Error::plain("ClaudeAPI", -3, "The answer stopped before its end."),
         "the language model's request failed: The answer stopped before its end."},
        {Error::plain("QNetworkReply", 1, "Connection refused"),
         "the connection to the language model failed: Connection refused"},
        {Error::plain("QJsonParseError", 5, "illegal value"),
         "the language model's answer couldn't be read: illegal value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(TurnErrorHandling::textualDescription(c.error), QString::fromUtf8(c.line));
    }
}

// Whatever the model call reports once the turn's token has fired, the turn ends quietly: no
// apology, no event, and neither the voice state nor the watchdog (a newer request's) is touched.
TEST(TurnErrorHandling, ATurnWhoseTokenFiredEndsAsCancelled)
{
    struct Case {
        const char* name;
        Result<QString> reply;
        bool tokenFired;
    };
    // Either sign is enough: the third row has a cancelled reply and a token that never fired, the
    // fourth a successful reply that came too late.
    const Case cases[] = {
        {"the call was cancelled", Result<QString>::cancelled(), true},
        {"the call failed after the token fired", Result<QString>::failure(proxy500), true},
        {"a cancellation without the token", Result<QString>::cancelled(), false},
        {"an answer came after the token fired", Result<QString>::success(QStringLiteral("late")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorRig rig;
        if (c.tokenFired)
            rig.cancel->cancel();
        rig.handling.handleTurnError(c.reply, rig.cancel);
        // No steps at all means that the agent wasn't reset and no speech was silenced either.
        EXPECT_TRUE(rig.steps.isEmpty());
        EXPECT_TRUE(rig.analytics.events.isEmpty());
        EXPECT_TRUE(rig.console.isEmpty());
        EXPECT_EQ(rig.endLines(), QStringList{"■ END cancelled (a newer request, a reset or a stop took over)"});
    }
}

TEST(TurnErrorHandling, ANewerRequestDuringTheResetKeepsTheStateAndTheWatchdog)
{
    ErrorRig rig;
    rig.resetLetsNewerRequestIn = true;
    rig.handling.handleTurnError(Result<QString>::failure(proxy500), rig.cancel);
    // The token is still unfired when the handling starts, so the first three steps run. It fires
    // inside the reset, and what would follow is left out.
    EXPECT_EQ(rig.steps,
              (QStringList{"silence turn speech", "system voice: Sorry, something went wrong.", "reset agent"}));
    EXPECT_EQ(rig.analytics.events.size(), 1);
    // Neither "done" nor "cancelled" is logged on this path.
    EXPECT_TRUE(rig.endLines().isEmpty());
}
