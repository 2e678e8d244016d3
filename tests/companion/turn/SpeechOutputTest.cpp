/*
 * Checks what is said aloud during a turn and when: the short acknowledgment, the agent's
 * preambles, the wait for a player to end, and the voice state and thinking label around them. The
 * fixture wires SpeechOutput to fakes that share one clock. A test asks for an acknowledgment,
 * reports progress through noteWorkBegan or noteFinalAnswer, advances the clock, and reads
 * speech.spoken, the log and the voice state. The acknowledgment text is requested ahead and held
 * until work begins or about four seconds pass, so the order of those events decides what is
 * heard.
 */
#include "companion/FakeSpeechParts.h"
#include "companion/prompts/RequestPhrases.h"

#include "companion/turn/SpeechOutput.h"
#include "support/FinishTask.h"

#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;
using namespace std::chrono_literals;

namespace {

const QString token = QStringLiteral("token");

struct SpeechOutputFixture : ::testing::Test {
    // Declared first because the log, the speech, the voice record and output are built from it;
    // output comes after the parts it refers to for the same reason.
    FakeClock clock;
    TestLog log{clock};
    FakeSpeech speech{clock};
    FakeSystemVoice systemVoice;
    VoiceStateRecord voice{clock, CompanionVoiceState::processing};
    bool answersInText = false;
    // The acknowledgment model: answers after ackTime, or fails.
    QString ackText = QStringLiteral("On it.");
    std::chrono::milliseconds ackTime = 500ms;
    bool ackFails = false;
    int ackRequests = 0;
    QObject context;

    QCoro::Task<Result<QString>> requestAcknowledgment(CancelTokenPtr cancel)
    {
        ++ackRequests;
        // The delay is given the token, and the check after it comes before ackFails, so a request
        // cancelled during the wait ends as cancelled even when a failure is set.
        ClockDelay pause(clock, ackTime, &context, cancel);
        co_await pause;
        if (cancel->isCancelled())
            co_return Result<QString>::cancelled();
        if (ackFails)
            co_return Result<QString>::failure(Error::plain("chat", 529, "overloaded"));
        co_return Result<QString>::success(ackText);
    }

    TurnContext turnContext;
    // The callbacks read the fixture's fields when they are called, so a test can still change
    // answersInText, ackTime or ackText after output is built. The transcript, history and token
    // passed to the acknowledgment callback are ignored; ackRequests tells that a request was
    // made.
    SpeechOutput output{{
        .clock = clock,
        .log = log.log,
        .speech = speech,
        .systemVoice = systemVoice,
        .requestAcknowledgment = [this](QString, QList<ConversationTurn>, std::optional<QString>,
                                        CancelTokenPtr cancel) { return requestAcknowledgment(std::move(cancel)); },
        .context = turnContext,
        .answersInText = [this] { return answersInText; },
        .voice = voice.voice,
    }};

    CancelTokenPtr turn = CancelToken::create();

    void SetUp() override { output.resetForTurn(turn); }

    // The traits come from the transcript itself, so the words a test picks decide whether it
    // counts as a greeting, as "thank you" does.
    void acknowledge(const QString& transcript, const std::optional<QString>& token)
    {
        output.startAcknowledgment(transcript, RequestPhrases::traitsOf(transcript), token);
    }
};

} // namespace

TEST_F(SpeechOutputFixture, AnswerWithoutToolsWithinFourSecondsDiscardsTheAcknowledgment)
{
    acknowledge(QStringLiteral("what's the capital of france"), token);
    runFor(clock, 1s);
    output.noteFinalAnswer();
    // The text was ready at 0.5 s and the answer came at 1 s; running on to 7 s passes the
    // four-second mark and shows that the line is not held for later.
    runFor(clock, 6s);
    EXPECT_EQ(ackRequests, 1);
    EXPECT_TRUE(speech.spoken.isEmpty());
    EXPECT_FALSE(output.didSpeakAcknowledgmentThisTurn());
    EXPECT_TRUE(log.text().contains(QStringLiteral("ack discarded (turn answered without doing work)")));
}

// The acknowledgment speaks once its text is there; the next ordinary preamble is swallowed, the
// one after it waits for the acknowledgment to end and then speaks.
TEST_F(SpeechOutputFixture, ToolCallSpeaksTheAcknowledgmentAndSuppressesExactlyOnePreamble)
{
    speech.seconds = 1.0;
    acknowledge(QStringLiteral("clean up my desktop"), token);
    runFor(clock, 100ms);
    output.noteWorkBegan();
    // Work began at 0.1 s but the text takes 0.5 s: at 0.4 s there is nothing to say yet, at 0.6 s
    // the line is out.
    runFor(clock, 300ms);
    EXPECT_TRUE(speech.spoken.isEmpty()) << "spoken before its text arrived";
    runFor(clock, 200ms);
    EXPECT_EQ(speech.spoken, QStringList{QStringLiteral("On it.")});
    EXPECT_EQ(voice.state(), CompanionVoiceState::responding);

    output.speakAgentPreamble(QStringLiteral("Let me look at your desktop."), false);
    output.speakAgentPreamble(QStringLiteral("Moving the screenshots now."), false);
    // The line plays for one second from about 0.5 s, so at 0.9 s it still holds the voice; by 1.9
    // s the second preamble has followed.
    runFor(clock, 300ms);
    EXPECT_EQ(speech.spoken.size(), 1) << "the preamble talked over the acknowledgment";
    runFor(clock, 1s);
    EXPECT_EQ(speech.spoken, (QStringList{QStringLiteral("On it."), QStringLiteral("Moving the screenshots now.")}));
    EXPECT_EQ(output.agentPreambleSpokenText(), QStringLiteral("Moving the screenshots now."));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("ack speaking (turn called a tool)")));
    EXPECT_EQ(text.count(QStringLiteral("opening preamble suppressed (ack already spoke)")), 1);
}

// A user-step instruction is never swallowed, and waits a moment before it speaks.
TEST_F(SpeechOutputFixture, UserStepInstructionIsNeverSuppressed)
{
    acknowledge(QStringLiteral("show me how to change the wallpaper"), token);
    output.noteWorkBegan();
    runFor(clock, 2s);
    // The acknowledgment has been spoken and has not swallowed a preamble yet, so an ordinary
    // sentence would be lost here; the instruction passes because of its true flag.
    ASSERT_TRUE(output.shouldSuppressNextAgentPreamble());
    output.speakAgentPreamble(QStringLiteral("Click the Settings icon."), true);
    runFor(clock, 340ms);
    EXPECT_EQ(speech.spoken.size(), 1);
    runFor(clock, 100ms);
    EXPECT_EQ(speech.spoken.last(), QStringLiteral("Click the Settings icon."));
}

// The agent's first sentence and the acknowledgment never play at once: a sentence handed over
// before the acknowledgment speaks takes its place; a user-step instruction waits for an
// acknowledgment still on its way to the speaker.
TEST_F(SpeechOutputFixture, OneVoiceAtATime)
{
    speech.fetchTime = 200ms;
    acknowledge(QStringLiteral("clean up my desktop"), token);
    output.noteWorkBegan();
    // No acknowledgment has been spoken yet, so this preamble is not swallowed; it is spoken
    // itself, and the acknowledgment whose text is due at 0.5 s is dropped instead.
    output.speakAgentPreamble(QStringLiteral("Let me look at your desktop."), false);
    runFor(clock, 3s);
    EXPECT_EQ(speech.spoken, QStringList{QStringLiteral("Let me look at your desktop.")});
    EXPECT_TRUE(log.text().contains(QStringLiteral("ack dropped (the agent spoke first)")));

    turn = CancelToken::create();
    output.resetForTurn(turn);
    speech.spoken.clear();
    speech.fetchTime = 600ms;
    acknowledge(QStringLiteral("show me how to change the wallpaper"), token);
    output.noteWorkBegan();
    runFor(clock, 600ms); // the acknowledgment's text is there, its speech on its way
    ASSERT_TRUE(speech.spoken.isEmpty());
    output.speakAgentPreamble(QStringLiteral("Click the Settings icon."), true);
    runFor(clock, 1400ms); // the acknowledgment plays from 1.1 s to 2.1 s
    EXPECT_EQ(speech.spoken, QStringList{QStringLiteral("On it.")});
    runFor(clock, 1s);
    EXPECT_EQ(speech.spoken, (QStringList{QStringLiteral("On it."), QStringLiteral("Click the Settings icon.")}));
}

TEST_F(SpeechOutputFixture, LongSilentTurnHitsTheBackstopThenShowsThinkingDeeper)
{
    ackTime = 1s;
    speech.seconds = 1.5;
    acknowledge(QStringLiteral("summarise this document"), token);
    // Neither work nor an answer is reported in this test. The text is ready at 1 s yet held,
    // since a quick answer could still discard it; the backstop lets it go at about 4 s.
    runFor(clock, 3900ms);
    EXPECT_TRUE(speech.spoken.isEmpty());
    runFor(clock, 200ms);
    EXPECT_EQ(speech.spoken, QStringList{QStringLiteral("On it.")});
    EXPECT_TRUE(log.text().contains(QStringLiteral("ack speaking (backstop — long silent turn)")));
    EXPECT_FALSE(voice.voice.deepThinkingLabel());
    // A line of 1.5 s begun at about 4 s ends near 5.5 s, so at 6.1 s the turn is silent again and
    // the label can show.
    runFor(clock, 2s);
    EXPECT_EQ(voice.voice.deepThinkingLabel(), SpeechOutput::thinkingDeeperLabel);
    EXPECT_EQ(voice.state(), CompanionVoiceState::processing);
}

TEST_F(SpeechOutputFixture, NoAcknowledgmentForGreetingsTypedTextAnswersOrMissingToken)
{
    acknowledge(QStringLiteral("thank you"), token);
    acknowledge(QStringLiteral("open my mail"), std::nullopt);
    acknowledge(QStringLiteral("open my mail"), QString());
    // Set after the three calls above, so that they are refused for their own reasons and the last
    // one for the text answer alone.
    answersInText = true;
    acknowledge(QStringLiteral("open my mail"), token);
    // Work, or the six seconds that follow, would release a waiting acknowledgment, so silence
    // here means that none was pending.
    output.noteWorkBegan();
    runFor(clock, 6s);
    EXPECT_EQ(ackRequests, 0);
    EXPECT_TRUE(speech.spoken.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("ack skipped (greeting — the answer is the greeting)")));
}

// The answer started while the acknowledgment was still being written: the late line is dropped.
TEST_F(SpeechOutputFixture, LateAcknowledgmentIsDropped)
{
    ackTime = 3s;
    acknowledge(QStringLiteral("rename these files"), token);
    output.noteWorkBegan();
    runFor(clock, 2s);
    // Work has begun, so the line was free to speak; the final answer at 2 s, ahead of the text
    // due at 3 s, is what takes it away.
    output.noteFinalAnswer();
    runFor(clock, 3s);
    EXPECT_TRUE(speech.spoken.isEmpty());
    EXPECT_FALSE(output.didSpeakAcknowledgmentThisTurn());
}

TEST_F(SpeechOutputFixture, FailedAcknowledgmentIsLoggedAndSilent)
{
    ackFails = true;
    acknowledge(QStringLiteral("rename these files"), token);
    output.noteWorkBegan();
    runFor(clock, 2s);
    EXPECT_TRUE(speech.spoken.isEmpty());
    EXPECT_TRUE(systemVoice.spoken.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("ack skipped: overloaded")));
}

// A failed turn (its early speech cancelled) or a cancelled one (its token fired): nothing speaks
// after it, and nothing puts the state back to thinking.
TEST_F(SpeechOutputFixture, EndedTurnSilencesAcknowledgmentAndPreambles)
{
    for (const bool failed : {true, false}) {
        turn = CancelToken::create();
        output.resetForTurn(turn);
        speech.spoken.clear();
        voice.preset(CompanionVoiceState::processing);
        acknowledge(QStringLiteral("rename these files"), token);
        output.noteWorkBegan();
        runFor(clock, 600ms);
        ASSERT_EQ(speech.spoken.size(), 1);
        // The acknowledgment swallows the first sentence, so it takes a second one to have speech
        // waiting behind the player when the turn ends.
        output.speakAgentPreamble(QStringLiteral("Renaming them now."), false);
        output.speakAgentPreamble(QStringLiteral("Almost done."), false);
        // One pass calls only cancelTurnSpeech, the other only fires the token, so each way has to
        // silence the waiting speech by itself.
        if (failed)
            output.cancelTurnSpeech();
        else
            turn->cancel();
        voice.preset(CompanionVoiceState::idle);
        runFor(clock, 10s);
        EXPECT_EQ(speech.spoken.size(), 1) << failed;
        EXPECT_EQ(voice.state(), CompanionVoiceState::idle) << failed;
        EXPECT_FALSE(voice.voice.deepThinkingLabel()) << failed;
    }
}

// The acknowledgment of a new turn outlives the end of the turn before it.
TEST_F(SpeechOutputFixture, NewTurnKeepsItsAcknowledgmentWhenTheOldTurnEnds)
{
    const CancelTokenPtr oldTurn = turn;
    output.resetForTurn(CancelToken::create());
    acknowledge(QStringLiteral("rename these files"), token);
    output.noteWorkBegan();
    // The old token fires after the reset, so any part of the new acknowledgment still bound to it
    // would stop here and the line would be missing.
    oldTurn->cancel();
    runFor(clock, 600ms);
    EXPECT_EQ(speech.spoken, QStringList{QStringLiteral("On it.")});
}

// A player that claims to play for ever ends the wait at its length plus three seconds, at least five.
TEST_F(SpeechOutputFixture, StuckPlayerCapsTheWait)
{
    struct Case {
        double seconds;
        // The larger of five seconds and the length plus three: 1.0 + 3 = 4.0 gives way to 5.0,
        // while 4.5 + 3 = 7.5 stands.
        std::chrono::milliseconds cap;
        const char* line;
    };
    for (const Case& c : {Case{1.0, 5000ms, "TTS wait capped at 5.0s — isPlaying stuck true"},
                          Case{4.5, 7500ms, "TTS wait capped at 7.5s — isPlaying stuck true"}}) {
        speech.stuck = true;
        speech.seconds = c.seconds;
        (void)finish(speech.speak(QStringLiteral("stuck"), nullptr));
        bool ended = false;
        // The references are parameters, not captures: a coroutine keeps its parameters in its own
        // frame, while captures live in the lambda object, which is gone after this statement.
        auto waiting = [](SpeechOutput& output, bool& ended) -> QCoro::Task<> {
            QCoro::Task<> wait = output.waitForSpeechToFinish();
            co_await wait;
            ended = true;
        }(output, ended);
        runFor(clock, c.cap - 60ms);
        EXPECT_FALSE(ended) << c.seconds;
        runFor(clock, 200ms);
        EXPECT_TRUE(ended) << c.seconds;
        EXPECT_TRUE(log.text().contains(QString::fromUtf8(c.line))) << c.line;
    }
}

TEST_F(SpeechOutputFixture, WaitWithoutPlayerEndsAfterTheFirstPause)
{
    bool ended = false;
    auto waiting = [](SpeechOutput& output, bool& ended) -> QCoro::Task<> {
        QCoro::Task<> wait = output.waitForSpeechToFinish();
        co_await wait;
        ended = true;
    }(output, ended);
    // Even with nothing playing the wait pauses before it ends: still waiting at 90 ms, done at
    // 100 ms.
    clock.advance(90ms);
    EXPECT_FALSE(ended);
    clock.advance(10ms);
    EXPECT_TRUE(ended);
}

// A preamble behind a stuck player still speaks once the cap has passed; one the speech service
// refuses is spoken by the system voice.
TEST_F(SpeechOutputFixture, PreambleBehindStuckPlayerAndSystemVoiceFallback)
{
    speech.stuck = true;
    (void)finish(speech.speak(QStringLiteral("stuck"), nullptr));
    output.speakAgentPreamble(QStringLiteral("Opening the terminal."), false);
    // 4.9 s is short of the five-second cap and 5.1 s is past it; the one entry counted in between
    // is the stuck line itself.
    runFor(clock, 4900ms);
    EXPECT_EQ(speech.spoken.size(), 1);
    runFor(clock, 200ms);
    EXPECT_EQ(speech.spoken.last(), QStringLiteral("Opening the terminal."));

    speech.stuck = false;
    speech.fails = true;
    output.speakAgentPreamble(QStringLiteral("Listing your files."), false);
    runFor(clock, 6s);
    EXPECT_EQ(systemVoice.spoken, QStringList{QStringLiteral("Listing your files.")});
    EXPECT_EQ(voice.state(), CompanionVoiceState::responding);
}

TEST_F(SpeechOutputFixture, ThinkingReturnsToProcessingOnlyWhileNothingPlays)
{
    voice.preset(CompanionVoiceState::responding);
    output.noteThinking();
    EXPECT_EQ(voice.state(), CompanionVoiceState::processing);

    voice.preset(CompanionVoiceState::awaitingUserStep);
    output.noteThinking();
    EXPECT_EQ(voice.state(), CompanionVoiceState::awaitingUserStep);

    (void)finish(speech.speak(QStringLiteral("playing"), nullptr));
    // The fake is playing now, so the same responding state that gave way to processing above has
    // to stay.
    voice.preset(CompanionVoiceState::responding);
    output.noteThinking();
    EXPECT_EQ(voice.state(), CompanionVoiceState::responding);
}
