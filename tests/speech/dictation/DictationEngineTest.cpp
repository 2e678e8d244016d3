/*
 * Drives the dictation manager through whole dictations with fake parts and a fake clock, and
 * checks what the user would get: updates to a draft, submitted text, error messages and the level
 * meter. A test starts a dictation, feeds audio or recognized text through the callbacks the fakes
 * have kept, stops or cancels, and looks at what arrived in updates and submits. Nothing waits in
 * real time: timers move when the test advances the clock, and queued work runs in settle. Much of
 * the file is about awkward orders of events, such as a stop before the session is open or a
 * result after a cancel.
 */
#include "DictationEngineFakes.h"

#include "speech/dictation/PoclaDictationManager.h"
#include "support/FakeClock.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;
using Source = PoclaDictationStartSource;

using test::detach;
using test::settle;

namespace {

// A 16 kHz buffer of 1024 frames; per channel a full-scale 440 Hz sine or silence.
AudioBuffer tone(std::initializer_list<bool> loudChannels)
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(int(loudChannels.size()));
    format.setSampleFormat(QAudioFormat::Int16);
    QByteArray bytes;
    for (int frame = 0; frame < 1024; ++frame) {
        // Channels are interleaved, so the inner loop writes one whole frame. The order in
        // loudChannels is the channel order, which the meter test relies on.
        for (bool loud : loudChannels) {
            const auto value = qint16(loud ? std::lround(32767 * std::sin(2 * M_PI * 440 * frame / 16000.0)) : 0);
            char le[2];
            qToLittleEndian(value, le);
            bytes.append(le, 2);
        }
    }
    return AudioBuffer(format, bytes);
}

// Builds a fresh engine for each test around fakes that the engine owns. The raw pointers are
// views into them and are valid as long as the engine lives. The helpers that trigger something
// end with settle, so a test can check the outcome on the next line.
class DictationEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto providerOwned = std::make_unique<test::FakeProvider>();
        auto captureOwned = std::make_unique<test::FakeCapture>();
        auto permissionsOwned = std::make_unique<test::FakePermissions>();
        // The pointers have to be taken before the owners are moved into the engine, since a
        // moved-from unique_ptr is null.
        provider = providerOwned.get();
        capture = captureOwned.get();
        permissions = permissionsOwned.get();
        engine = std::make_unique<PoclaDictationManager>(PoclaDictationManager::Dependencies{
            std::move(providerOwned), std::move(captureOwned), std::move(permissionsOwned), &clock});
    }

    PoclaDictationDraftCallbacks callbacks()
    {
        // The order matters: the first callback gets text that replaces the draft, the second gets
        // text to submit. Keeping them in separate lists shows which way a result was delivered.
        return {[this](const QString& text) { updates << text; }, [this](const QString& text) { submits << text; }};
    }

    void startShortcut(const QString& draft = {}, CancelTokenPtr token = {})
    {
        // No mode is passed here, so the engine chooses between updating and submitting from the
        // draft. Use start to fix the mode.
        detach(engine->startShortcutDictation(draft, callbacks(), std::move(token)));
        settle();
    }
    void start(Source source, const QString& draft, bool submit)
    {
        detach(engine->startDictation(source, draft, callbacks(), submit));
        settle();
    }
    void advance(std::chrono::milliseconds by)
    {
        // Moving the clock makes timers due, and settle then runs what they set off. With the
        // clock alone a test would look too early.
        clock.advance(by);
        settle();
    }
    void partial(const QString& text)
    {
        // Calls the callback from the latest start, even if that dictation is over. This is how
        // late results are simulated; at least one start must have reached the provider before.
        provider->update(text);
        settle();
    }
    void finalText(const QString& text)
    {
        provider->final(text);
        settle();
    }
    void providerError(const Error& error)
    {
        provider->error(error);
        settle();
    }

    void expectIdle()
    {
        EXPECT_FALSE(engine->isDictationBusy());
        EXPECT_FALSE(engine->isPreparingToRecord());
        EXPECT_FALSE(engine->isRecordingFromKeyboardShortcut());
        EXPECT_FALSE(engine->isRecordingFromMicrophoneButton());
        EXPECT_FALSE(engine->isKeyboardShortcutSessionActiveOrFinalizing());
        EXPECT_FALSE(engine->isFinalizingTranscript());
        EXPECT_FALSE(capture->isRunning());
    }

    // Declared before the engine, which holds a pointer to it: members are destroyed in reverse
    // order, so the clock outlives the engine.
    test::FakeClock clock;
    test::FakeProvider* provider = nullptr;
    test::FakeCapture* capture = nullptr;
    test::FakePermissions* permissions = nullptr;
    std::unique_ptr<PoclaDictationManager> engine;
    QStringList updates;
    QStringList submits;
};

} // namespace

TEST_F(DictationEngineTest, ShortcutSessionDeliversTheFinalTextOnceThenIsIdle)
{
    startShortcut();
    EXPECT_TRUE(engine->isRecordingFromKeyboardShortcut());
    EXPECT_TRUE(engine->isKeyboardShortcutSessionActiveOrFinalizing());
    EXPECT_FALSE(engine->isPreparingToRecord());
    EXPECT_TRUE(capture->isRunning());
    EXPECT_EQ(provider->keyterms, PoclaDictationManager::defaultKeyterms);
    EXPECT_EQ(provider->keyterms.size(), 11);
    EXPECT_EQ(engine->transcriptionProviderDisplayName(), QStringLiteral("Fake"));

    capture->feed(tone({true}));
    // No settle is needed here, as audio reaches the session within the call that feeds it.
    EXPECT_EQ(provider->session->appended, 1);
    partial(QStringLiteral("open the"));
    EXPECT_TRUE(updates.isEmpty() && submits.isEmpty()) << "partial text is not handed out while recording";

    engine->stopDictation(Source::keyboardShortcut);
    EXPECT_TRUE(engine->isFinalizingTranscript());
    EXPECT_FALSE(engine->isRecordingFromKeyboardShortcut());
    EXPECT_TRUE(engine->isKeyboardShortcutSessionActiveOrFinalizing());
    // The finishing gate is open, so the capture ends and the final text is requested inside the
    // stop call itself.
    EXPECT_FALSE(capture->isRunning());
    EXPECT_EQ(provider->session->finalRequests, 1);
    engine->stopDictation(Source::keyboardShortcut);
    EXPECT_EQ(provider->session->finalRequests, 1) << "a second stop while finalizing does nothing";

    finalText(QStringLiteral("open the terminal"));
    EXPECT_EQ(submits, QStringList({"open the terminal"}));
    EXPECT_TRUE(updates.isEmpty());
    expectIdle();
    // The session is cancelled after a normal end as well, so cancelled alone doesn't mean that
    // the text was lost.
    EXPECT_TRUE(provider->session->cancelled);

    // Five seconds is well past the 0.8 s fallback. Neither that timer nor another final text may
    // submit a second time.
    advance(5s);
    finalText(QStringLiteral("a late final from the old session"));
    EXPECT_EQ(submits.size(), 1);
}

// The last word before the release is still in the microphone when the user lets go: it reaches
// the recognizer before the final text is asked for, and a cancel meanwhile drops it.
TEST_F(DictationEngineTest, AudioCaughtBeforeTheStopIsRecognizedBeforeTheFinalText)
{
    for (const bool cancelMeanwhile : {false, true}) {
        startShortcut();
        capture->feed(tone({true}));
        // Two buffers are still in the device when the user lets go. With the one already fed, the
        // session must end up with three.
        capture->heldBack = {tone({true}), tone({false})};
        // Has to be held before the stop, or the capture would finish within that call and leave
        // no moment to look at or cancel in.
        capture->finishing.hold();
        engine->stopDictation(Source::keyboardShortcut);
        EXPECT_TRUE(engine->isFinalizingTranscript());
        EXPECT_EQ(provider->session->finalRequests, 0) << "the final text waits for the audio still held";
        if (cancelMeanwhile)
            engine->cancelDictation(false);
        // After a cancel the capture has no handler left, so the finishing step finds nobody to
        // give the two buffers to. The session stays at one buffer and isn't asked for a final
        // text.
        capture->finishing.release();
        settle();
        if (cancelMeanwhile) {
            EXPECT_EQ(provider->session->finalRequests, 0);
            EXPECT_EQ(provider->session->appended, 1);
            expectIdle();
            continue;
        }
        EXPECT_EQ(provider->session->appended, 3);
        EXPECT_EQ(provider->session->appendedAfterFinalRequest, 0);
        EXPECT_EQ(provider->session->finalRequests, 1);
        EXPECT_FALSE(capture->isRunning());
        finalText(QStringLiteral("open the terminal"));
        EXPECT_EQ(submits, QStringList({"open the terminal"}));
        expectIdle();
    }
}

TEST_F(DictationEngineTest, WithoutAFinalTextTheLatestPartialIsDeliveredAfterTheProvidersDelay)
{
    struct Case {
        double delay;
        QString partial;
        QString expected;
    };
    // The middle case has no partial text and still submits an empty string; the last shows that
    // surrounding blanks are trimmed.
    for (const Case& c : {Case{0.8, QStringLiteral("list my"), QStringLiteral("list my")}, Case{8.0, {}, {}},
                          Case{8.0, QStringLiteral(" files \n"), QStringLiteral("files")}}) {
        SCOPED_TRACE(c.delay);
        submits.clear();
        // Must be set before the start, because the session takes over the delay when it opens.
        provider->delay = c.delay;
        startShortcut();
        if (!c.partial.isEmpty())
            partial(c.partial);
        engine->stopDictation(Source::keyboardShortcut);
        // Rounded, because a value such as 0.8 has no exact binary form and truncating could lose
        // a millisecond.
        const auto delay = std::chrono::milliseconds(std::llround(c.delay * 1000));
        // Pins the moment down to the millisecond: at 799 ms of 800 the engine still waits, and
        // one more delivers.
        advance(delay - 1ms);
        EXPECT_TRUE(submits.isEmpty());
        EXPECT_TRUE(engine->isFinalizingTranscript());
        advance(1ms);
        EXPECT_EQ(submits, QStringList({c.expected}));
        expectIdle();
    }
}

TEST_F(DictationEngineTest, DraftAndRecognizedTextAreJoinedAndDeliveredByMode)
{
    struct Case {
        const char* name;
        QString draft;
        std::optional<bool> submit; // absent: as the shortcut start decides
        QString recognized;
        QStringList updates;
        QStringList submits;
    };
    // Recognized text is trimmed, then joined to the draft with a space unless the draft already
    // ends in white space: "Note:" and " hi \n" give "Note: hi". A draft of blanks alone counts as
    // none once there is text. Without text, submit mode hands the draft back untouched, whereas
    // update mode with an empty draft delivers nothing.
    const Case cases[] = {
        {"draft gets one space", "Note:", true, " hi \n", {}, {"Note: hi"}},
        {"draft ending in a space keeps it", "Note: ", true, "hi", {}, {"Note: hi"}},
        {"draft ending in a newline keeps it", "Line\n", true, "hi", {}, {"Line\nhi"}},
        {"blank draft is replaced", "  ", true, "hi", {}, {"hi"}},
        {"blank text keeps the draft, blanks included", "  ", true, " ", {}, {"  "}},
        {"submit mode submits even nothing", "", true, "", {}, {""}},
        {"update mode replaces the draft", "Note:", false, "hi", {"Note: hi"}, {}},
        {"update mode stays silent without text", "", false, "", {}, {}},
        {"shortcut with a visible draft updates", "Dear team,", std::nullopt, "thanks", {"Dear team, thanks"}, {}},
        {"shortcut with a blank draft submits", "   ", std::nullopt, "thanks", {}, {"thanks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updates.clear();
        submits.clear();
        // A missing mode goes through the shortcut start, which updates when the draft has visible
        // text and submits when it is blank. That covers the last two rows.
        if (c.submit)
            start(Source::keyboardShortcut, c.draft, *c.submit);
        else
            startShortcut(c.draft);
        engine->stopDictation(Source::keyboardShortcut);
        finalText(c.recognized);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(submits, c.submits);
        expectIdle();
    }
}

TEST_F(DictationEngineTest, CancelRestoresTheDraftOnlyWhenAskedAndNeverSubmits)
{
    startShortcut(QStringLiteral("Hello"));
    partial(QStringLiteral("world"));
    // Restoring hands back the draft joined with the latest partial text, not the bare draft. It
    // goes out as an update, so the words stay editable and nothing is sent.
    engine->cancelDictation(true);
    EXPECT_EQ(updates, QStringList({"Hello world"}));
    EXPECT_TRUE(submits.isEmpty());
    EXPECT_TRUE(provider->session->cancelled);
    expectIdle();

    updates.clear();
    startShortcut(QStringLiteral("Hello"));
    partial(QStringLiteral("world"));
    engine->stopDictation(Source::keyboardShortcut);
    // This cancel comes while the engine is finalizing, with the fallback timer already running.
    engine->cancelDictation(false);
    // One second passes the 0.8 s fallback, so a timer that outlived the cancel would show up in
    // submits.
    advance(1s);
    finalText(QStringLiteral("world"));
    EXPECT_TRUE(updates.isEmpty() && submits.isEmpty())
        << "neither the fallback nor a late final of a cancelled session";
    expectIdle();

    engine->cancelDictation(true); // idle: nothing to do
    EXPECT_TRUE(updates.isEmpty());
}

TEST_F(DictationEngineTest, StopFromTheOtherSourceLeavesTheSessionRunning)
{
    start(Source::microphoneButton, {}, true);
    EXPECT_TRUE(engine->isRecordingFromMicrophoneButton());
    EXPECT_FALSE(engine->isKeyboardShortcutSessionActiveOrFinalizing());
    // The start time is taken from the injected clock, so it can be compared exactly.
    EXPECT_EQ(engine->microphoneButtonRecordingStartedAt(), clock.now());

    // A stop takes effect when its source matches the one that started the dictation. Letting go
    // of the shortcut must not end a recording made with the button.
    engine->stopDictation(Source::keyboardShortcut);
    EXPECT_TRUE(engine->isRecordingFromMicrophoneButton());
    EXPECT_TRUE(capture->isRunning());
    EXPECT_EQ(provider->session->finalRequests, 0);

    engine->stopDictation(Source::microphoneButton);
    finalText(QStringLiteral("done"));
    EXPECT_EQ(submits, QStringList({"done"}));
    // The time is cleared when the session ends, so a valid value means that a button recording is
    // going on.
    EXPECT_FALSE(engine->microphoneButtonRecordingStartedAt().isValid());
}

TEST_F(DictationEngineTest, ProviderErrorsCancelWhileRecordingAndAreSalvagedWhileFinalizing)
{
    const auto described = Error::described(QStringLiteral("test"), 0, QStringLiteral("Network unavailable"));
    const auto vague = Error::plain(QStringLiteral("test"), 0, QStringLiteral("The operation couldn’t be completed."));
    struct Case {
        const char* name;
        bool stopFirst;
        QString partial;
        Error error;
        QStringList submits;
        QString message;
    };
    // What happens to an error depends on the moment and on the text so far. While recording it
    // ends the dictation and shows a message, even with partial text. While finalizing, a partial
    // text is submitted and no message is shown. A partial of blanks counts as no text, so the
    // third row reports the error.
    const Case cases[] = {
        {"recording, with partial text", false, "open the", described, {}, "Network unavailable"},
        {"finalizing, with partial text", true, "open the", described, {"open the"}, {}},
        {"finalizing, without text", true, " ", described, {}, "Network unavailable"},
        {"vague description", false, {}, vague, {}, "couldn't transcribe that. try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        submits.clear();
        startShortcut();
        if (!c.partial.isEmpty())
            partial(c.partial);
        if (c.stopFirst)
            engine->stopDictation(Source::keyboardShortcut);
        // Captured just around the error, so the output of the start and the stop doesn't get into
        // the comparison.
        testing::internal::CaptureStdout();
        providerError(c.error);
        const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
        EXPECT_EQ(submits, c.submits);
        EXPECT_TRUE(updates.isEmpty());
        expectIdle();
        // The rows share one engine. The second expects no message right after the first left one,
        // so an old message must not survive into the next dictation.
        EXPECT_EQ(engine->lastErrorMessageText(), c.message);
        // The console keeps the provider's own description even where the user sees the general
        // message instead, as in the last row.
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(console.contains(QStringLiteral("❌ Pocla dictation error (Fake): ") + c.error.description));
        }
        // The error has ended the dictation, so the fallback timer must not deliver the partial
        // text a second time.
        advance(10s);
        EXPECT_EQ(submits, c.submits);
    }
}

TEST_F(DictationEngineTest, StopWhileTheSessionOpensNeverStartsTheMicrophone)
{
    // Keeps the provider from returning a session, so the stop below arrives while there is none
    // to ask for a final text.
    provider->opening.hold();
    startShortcut();
    EXPECT_TRUE(engine->isPreparingToRecord());
    // The shortcut counts as recording from the start of the preparation, before any audio is
    // taken. That is what lets the stop below match.
    EXPECT_TRUE(engine->isRecordingFromKeyboardShortcut());

    engine->stopDictation(Source::keyboardShortcut);
    EXPECT_TRUE(engine->isFinalizingTranscript());
    provider->opening.release();
    settle();
    EXPECT_EQ(capture->starts, 0) << "nothing said after the release may be recorded";
    ASSERT_TRUE(provider->session);
    EXPECT_EQ(provider->session->finalRequests, 1) << "the final text is asked for as soon as the session exists";
    EXPECT_FALSE(engine->isPreparingToRecord());

    partial(QStringLiteral("hello"));
    // The wait is 2400 ms here, not the 0.8 s that the session reports, since the stop came before
    // there was a session. The clock stands still between the stop and the opening, so the time
    // runs from that one moment.
    advance(2399ms);
    EXPECT_TRUE(submits.isEmpty());
    advance(1ms);
    EXPECT_EQ(submits, QStringList({"hello"}));
    expectIdle();
}

TEST_F(DictationEngineTest, ASessionThatOpensAfterItsDictationEndedIsCancelled)
{
    for (bool byFallback : {false, true}) {
        SCOPED_TRACE(byFallback ? "ended by the fallback" : "cancelled");
        submits.clear();
        // The capture lives through both rounds, so the check compares its counter with the value
        // at the start of the round.
        const int startsBefore = capture->starts;
        // The gate has to be held again in the second round, because the release at the end of the
        // first left it open.
        provider->opening.hold();
        startShortcut();
        if (byFallback) {
            engine->stopDictation(Source::keyboardShortcut);
            // The session is still not open, yet the fallback ends the dictation by itself and
            // submits the empty text. A provider that doesn't answer can't keep the engine busy.
            advance(2400ms);
            EXPECT_EQ(submits, QStringList({""}));
        } else {
            engine->cancelDictation(false);
        }
        expectIdle();
        // Now the session arrives for a dictation that is gone. The engine must cancel it and
        // leave the microphone off, or it would stay open with no owner.
        provider->opening.release();
        settle();
        ASSERT_TRUE(provider->session);
        EXPECT_TRUE(provider->session->cancelled);
        EXPECT_EQ(capture->starts, startsBefore);
        expectIdle();
    }
}

TEST_F(DictationEngineTest, MissingPermissionsRefuseTheStartWithAMessage)
{
    struct Case {
        const char* name;
        AuthorizationStatus microphone;
        AuthorizationStatus speech;
        bool requiresSpeech;
        QString message;
        std::optional<PoclaDictationPermissionProblem> problem;
    };
    // Restricted is handled like denied. The last row has speech recognition denied as well, but
    // the provider doesn't require it, so the start goes through without a message.
    const Case cases[] = {
        {"microphone denied", AuthorizationStatus::denied, AuthorizationStatus::authorized, true,
         "microphone permission is required for push to talk.",
         PoclaDictationPermissionProblem::microphoneAccessDenied},
        {"microphone restricted", AuthorizationStatus::restricted, AuthorizationStatus::authorized, false,
         "microphone permission is required for push to talk.",
         PoclaDictationPermissionProblem::microphoneAccessDenied},
        {"speech denied", AuthorizationStatus::authorized, AuthorizationStatus::denied, true,
         "speech recognition permission is required for push to talk.",
         PoclaDictationPermissionProblem::speechRecognitionDenied},
        {"speech denied, not needed",
         AuthorizationStatus::authorized,
         AuthorizationStatus::denied,
         false,
         {},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends a dictation that a row before may have left running, since a busy engine would
        // ignore the next start. On an idle engine it does nothing.
        engine->cancelDictation(false);
        permissions->microphone = c.microphone;
        permissions->speech = c.speech;
        provider->requiresSpeech = c.requiresSpeech;
        const int opened = provider->opened;
        advance(2s); // past the reuse window of the previous answer
        startShortcut();
        EXPECT_EQ(engine->lastErrorMessageText(), c.message);
        EXPECT_EQ(engine->currentPermissionProblem(), c.problem);
        // A refusal comes before the provider is asked for a session, so opened goes up by one
        // only in rows without a message.
        EXPECT_EQ(provider->opened, opened + (c.message.isEmpty() ? 1 : 0));
        EXPECT_EQ(engine->isDictationBusy(), c.message.isEmpty());
    }
}

TEST_F(DictationEngineTest, StartsDuringTheInitialPauseShareOnePermissionRequest)
{
    // An undetermined microphone leads to a short pause before the system is asked. The pause runs
    // on the fake clock, so it lasts until the test advances it.
    permissions->microphone = AuthorizationStatus::notDetermined;
    permissions->request.hold();
    testing::internal::CaptureStdout();
    startShortcut();
    EXPECT_FALSE(engine->isDictationBusy()) << "nothing is published during the initial pause";
    // This second start falls into the pause of the first and takes its place. The first then
    // gives up, which is why the console later shows two permission lines but one superseded
    // start.
    startShortcut();
    advance(200ms);
    EXPECT_TRUE(engine->isPreparingToRecord());
    // Although two starts were made, the user gets a single prompt.
    EXPECT_EQ(permissions->microphoneRequests, 1);

    permissions->request.release();
    settle();
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_EQ(provider->opened, 1);
    EXPECT_TRUE(engine->isRecordingFromKeyboardShortcut());
    EXPECT_EQ(console.count(QStringLiteral("🎙️ PoclaDictationManager: requesting initial permissions")), 2);
    EXPECT_EQ(console.count(QStringLiteral("🎙️ PoclaDictationManager: start request superseded")), 1);

    // Within a second of the answer, an undetermined microphone counts as allowed without asking again.
    engine->cancelDictation(false);
    startShortcut();
    // Passes the initial pause again. The clock has moved 200 ms since the answer, which is inside
    // the reuse window, so the request count stays at 1 although the fake still reports
    // notDetermined.
    advance(200ms);
    EXPECT_EQ(permissions->microphoneRequests, 1);
    EXPECT_EQ(provider->opened, 2);
    EXPECT_TRUE(engine->isRecordingFromKeyboardShortcut());
}

TEST_F(DictationEngineTest, BusyStartIsIgnoredSilently)
{
    startShortcut();
    testing::internal::CaptureStdout();
    start(Source::microphoneButton, {}, true);
    // A start that is turned away leaves no trace in the console, and below, the provider isn't
    // asked for a second session.
    EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(provider->opened, 1);
    EXPECT_TRUE(engine->isRecordingFromKeyboardShortcut());
}

TEST_F(DictationEngineTest, ReleasedShortcutAbandonsTheStartAtItsNextStep)
{
    {
        SCOPED_TRACE("during the permission check");
        // The two blocks share one engine, so the first has to end idle for the second to be able
        // to start.
        permissions->microphone = AuthorizationStatus::notDetermined;
        permissions->request.hold();
        const auto token = CancelToken::create();
        startShortcut({}, token);
        token->cancel(); // also ends the initial pause at once
        settle();
        // The cancelled token takes effect when the pending step returns, not at once: the
        // permission request is still open, so the engine still shows that it is preparing.
        EXPECT_TRUE(engine->isPreparingToRecord());
        permissions->request.release();
        settle();
        expectIdle();
        // The token is looked at after the permission answer and before the provider is asked, so
        // no session has to be cleaned up.
        EXPECT_EQ(provider->opened, 0);
    }
    {
        SCOPED_TRACE("during the session opening");
        // With the permission already given there is no pause and no request, so the start runs
        // straight to the opening of the session.
        permissions->microphone = AuthorizationStatus::authorized;
        provider->opening.hold();
        const auto token = CancelToken::create();
        startShortcut({}, token);
        token->cancel();
        provider->opening.release();
        settle();
        expectIdle();
        ASSERT_TRUE(provider->session);
        // The provider completes the opening regardless, so the engine has to cancel the session
        // it gets. An abandoned start delivers nothing, not even an empty text.
        EXPECT_TRUE(provider->session->cancelled);
        EXPECT_TRUE(submits.isEmpty() && updates.isEmpty());
    }
}

TEST_F(DictationEngineTest, FailedStartsReportAUsableMessage)
{
    struct Case {
        const char* name;
        std::optional<Error> providerError;
        std::optional<Error> captureError;
        QString message;
    };
    // A description with visible text is shown to the user as it is. One made of blanks is
    // replaced by the general message, as in the second row.
    const Case cases[] = {
        {"provider",
         Error::described(QStringLiteral("p"), 0, QStringLiteral("dictation is not available on this computer.")),
         std::nullopt, "dictation is not available on this computer."},
        {"microphone, no description", std::nullopt, Error::plain(QStringLiteral("c"), 0, QStringLiteral(" ")),
         "couldn't start voice input. try again."},
        {"microphone, described", std::nullopt,
         Error::plain(QStringLiteral("c"), 0, QStringLiteral("No microphone is connected.")),
         "No microphone is connected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are assigned in each round, so the error of the row before is cleared by nullopt.
        provider->startError = c.providerError;
        capture->startError = c.captureError;
        testing::internal::CaptureStdout();
        startShortcut();
        const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
        EXPECT_EQ(engine->lastErrorMessageText(), c.message);
        // The console line is the same whether the provider or the microphone failed, and it names
        // the provider in both cases.
        EXPECT_TRUE(
            console.contains(QStringLiteral("❌ PoclaDictationManager: failed to start recognition session (Fake): ")));
        expectIdle();
        EXPECT_TRUE(submits.isEmpty() && updates.isEmpty());
    }
}

TEST_F(DictationEngineTest, LevelMeterFollowsTheFirstChannelAndSamplesTheHistory)
{
    // The history has a fixed length of 44 and starts filled with the floor value 0.02, so a new
    // sample pushes out an old one.
    const QList<qreal> resetHistory(44, 0.02);
    EXPECT_EQ(engine->recordedAudioPowerHistory(), resetHistory);
    startShortcut();

    capture->feed(tone({true}));
    // The level is read after the queued callbacks have run, unlike the appended audio, which is
    // there at once.
    settle();
    EXPECT_DOUBLE_EQ(engine->currentAudioPowerLevel(), 1.0);
    ASSERT_EQ(engine->recordedAudioPowerHistory().size(), 44);
    EXPECT_DOUBLE_EQ(engine->recordedAudioPowerHistory().last(), 1.0) << "the first buffer is always sampled";

    capture->feed(tone({false}));
    settle();
    // The level rises at once but falls gradually: a silent buffer multiplies it by 0.72, so 1.0
    // goes to 0.72 and then to 0.5184.
    EXPECT_NEAR(engine->currentAudioPowerLevel(), 0.72, 1e-9);
    capture->feed(tone({false}));
    settle();
    EXPECT_NEAR(engine->currentAudioPowerLevel(), 0.72 * 0.72, 1e-9);
    // The clock hasn't moved since the first buffer, so the two silent ones changed the level but
    // added nothing to the history.
    EXPECT_EQ(engine->recordedAudioPowerHistory().count(1.0), 1) << "no second sample within 70 ms";

    advance(70ms);
    capture->feed(tone({false}));
    settle();
    // The history takes the buffer's own loudness, not the falling level, which would still be
    // 0.72 * 0.72 * 0.72 = 0.37 here.
    EXPECT_DOUBLE_EQ(engine->recordedAudioPowerHistory().last(), 0.02) << "silence is sampled as the floor";
    EXPECT_EQ(engine->recordedAudioPowerHistory().size(), 44);

    // Cancelling resets the level and the history together, so the next recording doesn't begin
    // with the old curve.
    engine->cancelDictation(false);
    EXPECT_EQ(engine->currentAudioPowerLevel(), 0.0);
    EXPECT_EQ(engine->recordedAudioPowerHistory(), resetHistory);

    startShortcut();
    // The loud signal is on the second channel. A meter that mixed the channels or took the
    // loudest would rise above 0.
    capture->feed(tone({false, true}));
    settle();
    EXPECT_EQ(engine->currentAudioPowerLevel(), 0.0) << "only the first channel is measured";
    EXPECT_EQ(provider->session->lastChannelCount, 2) << "the session gets the whole buffer";
}
