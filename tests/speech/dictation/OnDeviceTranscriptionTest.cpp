/*
 * Tests on-device dictation from the session up to the manager. FakeRecognizer keeps the handler
 * it is given, and a test calls that handler to hand in partial texts, finals and errors. It can
 * do so only after a recognition has started, as that sets handler and task. The session tests
 * drive a session directly; the dictation tests put the same fake under a PoclaDictationManager
 * whose waits run on a fake clock. The remaining tests cover the provider: a missing recognizer,
 * the choice of model, and recognition of generated speech.
 */
#include "DictationEngineFakes.h"
#include "TestSpeech.h"

#include "speech/dictation/AppleSpeechTranscriptionProvider.h"
#include "speech/dictation/AppleSpeechTranscriptionSession.h"
#include "speech/dictation/PocketSphinxRecognizer.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "support/FakeClock.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// A recognizer whose results the test hands in, and which has taken in the audio only when the
// test lets it catch up.
class FakeRecognizer : public SpeechRecognizer {
public:
    // Records what the session does with its recognition. The callback for audio taken in is
    // stored, not called, so the fake stays behind until catchUp().
    struct Task : SpeechRecognitionTask {
        int appended = 0;
        int endAudioCalls = 0;
        bool cancelled = false;
        std::function<void()> takenIn;
        void append(const AudioBuffer&) override { ++appended; }
        void whenTakenIn(std::function<void()> fn) override { takenIn = std::move(fn); }
        void endAudio() override { ++endAudioCalls; }
        void cancel() override { cancelled = true; }
    };

    // Handler and task are those of the latest recognition; starting another replaces both. The
    // task is shared with the caller, so its counters can be read after the session has let go of
    // it.
    std::shared_ptr<SpeechRecognitionTask> recognitionTask(ResultHandler handler) override
    {
        this->handler = std::move(handler);
        task = std::make_shared<Task>();
        return task;
    }

    void partial(const QString& text) { handler(RecognitionResult{text, false}, std::nullopt); }
    void final(const QString& text) { handler(RecognitionResult{text, true}, std::nullopt); }
    void error()
    {
        handler(std::nullopt, Error::plain(QStringLiteral("test"), 0, QStringLiteral("No speech detected")));
    }
    // Takes the callback out before calling it, so each registration is reported once.
    // whenTakenIn() must have been called first: an empty std::function throws when called.
    void catchUp() { std::exchange(task->takenIn, {})(); }

    ResultHandler handler;
    std::shared_ptr<Task> task;
};

struct Delivered {
    QStringList updates;
    QStringList finals;
    QStringList errors;
};

class OnDeviceSessionTest : public ::testing::Test {
protected:
    std::shared_ptr<AppleSpeechTranscriptionSession> start()
    {
        return AppleSpeechTranscriptionSession::start(
            recognizer, [this](const QString& text) { delivered.updates << text; },
            [this](const QString& text) { delivered.finals << text; },
            [this](const Error& error) { delivered.errors << error.description; });
    }

    FakeRecognizer recognizer;
    Delivered delivered;
    // 1024 samples of silence, 64 ms at 16 kHz.
    const AudioBuffer buffer = AudioBuffer::fromInt16(QByteArray(2048, '\0'), 16000, 1);
};

} // namespace

// The second final still counts as an update but is not delivered as a final, which makes four
// updates and one final text.
TEST_F(OnDeviceSessionTest, EveryResultUpdatesAndTheFirstFinalIsDeliveredOnce)
{
    const auto session = start();
    EXPECT_DOUBLE_EQ(session->finalTranscriptFallbackDelaySeconds(), 0.8);
    recognizer.partial(QStringLiteral("open"));
    recognizer.partial(QStringLiteral("open the"));
    recognizer.final(QStringLiteral("open the terminal"));
    recognizer.final(QStringLiteral("open the terminal again"));
    session->requestFinalTranscript();
    recognizer.error(); // after a delivered final, a non-blank text keeps the error quiet

    EXPECT_EQ(delivered.updates, QStringList({"open", "open the", "open the terminal", "open the terminal again"}));
    EXPECT_EQ(delivered.finals, QStringList({"open the terminal"}));
    EXPECT_TRUE(delivered.errors.isEmpty());
}

// Whether there is text to salvage is judged without the surrounding white space, yet the text is
// delivered as heard: "list" followed by a space keeps that space, while a space and a newline
// alone lead to the error.
TEST_F(OnDeviceSessionTest, ErrorsAreSalvagedOnlyAfterTheFinalRequestAndWithText)
{
    {
        SCOPED_TRACE("after the request, heard text (untrimmed) becomes the final text");
        const auto session = start();
        recognizer.partial(QStringLiteral("list "));
        session->requestFinalTranscript();
        recognizer.error();
        EXPECT_EQ(delivered.finals, QStringList({"list "}));
        EXPECT_TRUE(delivered.errors.isEmpty());
    }
    delivered = {};
    {
        SCOPED_TRACE("after the request, blank text is no text");
        const auto session = start();
        recognizer.partial(QStringLiteral(" \n"));
        session->requestFinalTranscript();
        recognizer.error();
        EXPECT_TRUE(delivered.finals.isEmpty());
        EXPECT_EQ(delivered.errors, QStringList({"No speech detected"}));
    }
    delivered = {};
    {
        SCOPED_TRACE("before the request every error is reported");
        const auto session = start();
        recognizer.partial(QStringLiteral("open"));
        recognizer.error();
        EXPECT_TRUE(delivered.finals.isEmpty());
        EXPECT_EQ(delivered.errors, QStringList({"No speech detected"}));
    }
}

// The third buffer comes after the request, so the count stays at 2, and the second request
// doesn't end the audio again.
TEST_F(OnDeviceSessionTest, FinalRequestEndsTheAudioOnceAndLaterBuffersAreDropped)
{
    const auto session = start();
    session->appendAudioBuffer(buffer);
    session->appendAudioBuffer(buffer);
    session->requestFinalTranscript();
    session->requestFinalTranscript();
    session->appendAudioBuffer(buffer);
    EXPECT_EQ(recognizer.task->appended, 2);
    EXPECT_EQ(recognizer.task->endAudioCalls, 1);
}

TEST_F(OnDeviceSessionTest, AudioTakenInIsReportedByTheRecognition)
{
    const auto session = start();
    int reports = 0;
    session->whenAudioTakenIn([&] { ++reports; });
    EXPECT_EQ(reports, 0) << "not before the recognizer has caught up";
    recognizer.catchUp();
    EXPECT_EQ(reports, 1);
}

TEST_F(OnDeviceSessionTest, ReleasingTheSessionCancelsTheRecognition)
{
    auto session = start();
    // The recognizer holds this task too, so the flag can be read once the session is gone.
    const auto task = recognizer.task;
    session.reset();
    EXPECT_TRUE(task->cancelled);
}

namespace {

using test::detach;
using test::settle;

// Push-to-talk on the on-device session whose recognizer runs behind the microphone, as on a busy
// machine: it has not yet heard the end of what was said when the talk key is released.
class OnDeviceDictationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs when the provider needs a recognizer, and gives ownership away with the unique_ptr.
        // The raw pointer is just the test's view of it, and moves on when another recognizer is
        // made.
        auto provider = std::make_unique<AppleSpeechTranscriptionProvider>([this] {
            auto made = std::make_unique<FakeRecognizer>();
            recognizer = made.get();
            return std::unique_ptr<SpeechRecognizer>(std::move(made));
        });
        auto captureOwned = std::make_unique<test::FakeCapture>();
        capture = captureOwned.get();
        engine = std::make_unique<PoclaDictationManager>(PoclaDictationManager::Dependencies{
            std::move(provider), std::move(captureOwned), std::make_unique<test::FakePermissions>(), &clock});
    }

    // Says something and lets go of the talk key; the recognizer has decoded none of it yet.
    void talkAndRelease()
    {
        detach(engine->startShortcutDictation({}, {{}, [this](const QString& text) { submits << text; }}));
        settle();
        ASSERT_TRUE(recognizer && recognizer->task);
        for (int i = 0; i < 4; ++i)
            capture->feed(AudioBuffer::fromInt16(QByteArray(2048, '\0'), 16000, 1));
        engine->stopDictation(PoclaDictationStartSource::keyboardShortcut);
        settle();
        EXPECT_EQ(recognizer->task->appended, 4);
        EXPECT_EQ(recognizer->task->endAudioCalls, 1);
    }
    // Moves the fake time, then lets the work that has come due run, so that a test can check the
    // effect right away.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        settle();
    }
    void heard(const QString& text, bool isFinal = false)
    {
        recognizer->handler(RecognitionResult{text, isFinal}, std::nullopt);
        settle();
    }

    // Declared before the engine, which is given its address, so that it is destroyed after the
    // engine.
    test::FakeClock clock;
    FakeRecognizer* recognizer = nullptr;
    test::FakeCapture* capture = nullptr;
    std::unique_ptr<PoclaDictationManager> engine;
    QStringList submits;
};

} // namespace

TEST_F(OnDeviceDictationTest, TheWaitForTheFinalTextStartsOnceTheRecognizerHasCaughtUp)
{
    // Both passes use one engine, so the second also shows that a finished dictation leaves it
    // ready for the next.
    for (const bool finalComes : {true, false}) {
        SCOPED_TRACE(finalComes ? "the final text comes" : "no final text: the latest partial");
        submits.clear();
        talkAndRelease();
        advance(5s); // far beyond the session's 0.8 s
        EXPECT_TRUE(submits.isEmpty()) << "the request was cut off while the recognizer was behind";
        // The 5 s must also stay below recognizerCatchUpLimit; past that the engine gives up and
        // would no longer be finalizing.
        EXPECT_TRUE(engine->isFinalizingTranscript());

        heard(QStringLiteral("open the terminal"));
        // The 0.8 s start here, not at the release: after 799 ms nothing is submitted, and at 800
        // ms the latest partial goes out.
        recognizer->catchUp();
        settle();
        if (finalComes) {
            heard(QStringLiteral("open the terminal and list my files"), true);
            EXPECT_EQ(submits, QStringList({"open the terminal and list my files"}));
        } else {
            advance(799ms);
            EXPECT_TRUE(submits.isEmpty());
            advance(1ms);
            EXPECT_EQ(submits, QStringList({"open the terminal"}));
        }
        EXPECT_FALSE(engine->isDictationBusy());
        EXPECT_TRUE(recognizer->task->cancelled);
    }
}

TEST_F(OnDeviceDictationTest, ARecognizerThatNeverCatchesUpIsGivenUpOnWithWhatItHeard)
{
    talkAndRelease();
    heard(QStringLiteral("open the"));
    // The limit runs from the release, as the fake clock has not been advanced since. When it is
    // reached the partial is submitted at once, without another 0.8 s for a final text.
    advance(PoclaDictationManager::recognizerCatchUpLimit - 1ms);
    EXPECT_TRUE(submits.isEmpty());
    advance(1ms);
    EXPECT_EQ(submits, QStringList({"open the"}));
    EXPECT_FALSE(engine->isDictationBusy());
    EXPECT_TRUE(recognizer->task->cancelled);

    recognizer->catchUp(); // a late report of the finished dictation changes nothing
    // Longer than 0.8 s, so a wait begun by the late report would have run out and submitted the
    // text a second time.
    advance(1s);
    EXPECT_EQ(submits, QStringList({"open the"}));
}

TEST(OnDeviceProvider, NoRecognizerMeansTheStartFails)
{
    // With no recognizer from the factory, the failure comes back in the result's error, and none
    // of the three callbacks runs.
    AppleSpeechTranscriptionProvider provider([] { return std::unique_ptr<SpeechRecognizer>(); });
    bool called = false;
    const auto started = QCoro::waitFor(provider.startStreamingSession(
        {QStringLiteral("Codex")}, [&](const QString&) { called = true; }, [&](const QString&) { called = true; },
        [&](const Error&) { called = true; }));
    EXPECT_FALSE(started.session);
    ASSERT_TRUE(started.error);
    EXPECT_EQ(started.error->description, QStringLiteral("dictation is not available on this computer."));
    EXPECT_FALSE(called);
}

TEST(OnDeviceProvider, ModelOfTheUsersLanguageIsTriedBeforeUSEnglish)
{
    // The locale's own language comes first and US English last. For en_US both are the same, and
    // it is listed once.
    EXPECT_EQ(AppleSpeechTranscriptionProvider::recognizerLanguages(QLocale(QStringLiteral("de_DE"))),
              QStringList({"de-de", "en-us"}));
    EXPECT_EQ(AppleSpeechTranscriptionProvider::recognizerLanguages(QLocale(QStringLiteral("en_US"))),
              QStringList({"en-us"}));

    // A model root with only US English (files as Debian lays them out).
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("en-us/en-us"));
    // Empty files are enough, since neither find() nor make() needs their content to succeed here.
    for (const char* name : {"en-us/en-us.lm.bin", "en-us/cmudict-en-us.dict"}) {
        QFile file(root.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // find() looks for just the language it is asked for. Falling back is up to the list given to
    // make(), which succeeds here because en-us is on it.
    EXPECT_FALSE(PocketSphinxDecoder::Model::find(root.path(), QStringLiteral("de-de")));
    const auto model = PocketSphinxDecoder::Model::find(root.path(), QStringLiteral("en-us"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->dictionary, root.filePath(QStringLiteral("en-us/cmudict-en-us.dict")));
    EXPECT_TRUE(PocketSphinxRecognizer::make(root.path(), {QStringLiteral("de-de"), QStringLiteral("en-us")}));
    EXPECT_FALSE(PocketSphinxRecognizer::make(root.path(), {QStringLiteral("de-de")}));
}

// The real recognizer on spoken test audio, fed in microphone-sized buffers.
TEST(OnDeviceProvider, RecognizesSpokenWordsWithGrowingPartialsAndOneFinal)
{
    QTemporaryDir folder;
    QString error;
    const auto speech =
        test::makeTestSpeech(QStringLiteral("open the terminal and list my files"), folder.path(), &error);
    ASSERT_TRUE(speech) << error.toStdString();

    AppleSpeechTranscriptionProvider provider;
    QStringList updates;
    QStringList finals;
    QStringList errors;
    const auto started = QCoro::waitFor(provider.startStreamingSession(
        {}, [&](const QString& text) { updates << text; }, [&](const QString& text) { finals << text; },
        [&](const Error& e) { errors << e.description; }));
    ASSERT_TRUE(started.session) << started.error->description.toStdString();

    const QByteArray& samples = speech->data();
    // Each step is 64 ms of sound. mid() cuts the last piece short: 5000 bytes would go in as
    // 2048, 2048 and 904.
    for (qsizetype at = 0; at < samples.size(); at += 2048)
        started.session->appendAudioBuffer(AudioBuffer::fromInt16(samples.mid(at, 2048), 16000, 1));
    started.session->appendAudioBuffer(AudioBuffer::fromInt16(QByteArray(16000, '\0'), 16000, 1));
    std::optional<qsizetype> updatesWhenTakenIn;
    // Notes how many updates had come at that moment. If a final came first it notes -1, which
    // can't match the count expected at the end.
    started.session->whenAudioTakenIn([&] { updatesWhenTakenIn = finals.isEmpty() ? updates.size() : -1; });
    started.session->requestFinalTranscript();
    // Recognition is real work on the processor: a busy machine takes many times as long over it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finals.isEmpty() || !errors.isEmpty(); }, 60'000));

    ASSERT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
    ASSERT_EQ(finals.size(), 1);
    EXPECT_TRUE(finals[0].contains(QStringLiteral("terminal"))) << finals[0].toStdString();
    EXPECT_TRUE(finals[0].contains(QStringLiteral("open"))) << finals[0].toStdString();
    ASSERT_GE(updates.size(), 2) << "partial text while audio arrives, then the final";
    EXPECT_EQ(updates.last(), finals[0]);
    EXPECT_LT(updates.first().size(), finals[0].size());
    // Taken in means decoded: every partial text of the audio has come, and the final is still to come.
    ASSERT_TRUE(updatesWhenTakenIn);
    // The final text is also the last update, so all the others must have come by then: five of
    // six, for example.
    EXPECT_EQ(*updatesWhenTakenIn, updates.size() - 1);
}
