#include "speech/output/OwnSpeech.h"

#include "speech/output/QtSystemVoice.h"
#include "support/SinkRecorder.h"
#include "support/TestMediaLibrary.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

// With a sound server an installed engine speaks in a US-English voice (no line on the console),
// and a text that comes while another is spoken follows it without trouble.
TEST(QtSystemVoiceDesktop, SpeaksWithTheInstalledEngine)
{
    QStringList console;
    QtSystemVoice voice([&](const QString& line) { console << line; }, test::mediaLibrary());
    voice.speak(QStringLiteral("Here is the answer, and it is a long one."));
    QTest::qWait(300);
    voice.speak(QStringLiteral("And another one."));
    QTest::qWait(1500);
    EXPECT_FALSE(voice.engine().isEmpty());
    EXPECT_TRUE(console.isEmpty()) << console.join(QLatin1Char('\n')).toStdString();
}

// The companion goes (sign-out, quit) while the system voice still speaks: the voice goes with it
// and the program goes on.
TEST(QtSystemVoiceDesktop, AVoiceLetGoWhileSpeakingTakesNothingDownWithIt)
{
    for (int wait : {0, 50, 400}) {
        auto voice = std::make_unique<QtSystemVoice>([](const QString&) {}, test::mediaLibrary());
        voice->speak(
            QStringLiteral("Sorry, something went wrong, and this sentence is long enough to still be playing."));
        QTest::qWait(wait);
        voice.reset();
        QTest::qWait(500);
    }
    SUCCEED();
}

// The program's own voice is known to be sounding from the start of a text to its end, so the
// meeting transcriber can keep it out of what the other people say.
TEST(QtSystemVoiceDesktop, OwnSpeechFollowsTheVoiceFromStartToEnd)
{
    QtSystemVoice voice([](const QString&) {}, test::mediaLibrary());
    OwnSpeech own;
    own.follow(voice);
    EXPECT_FALSE(own.isSpeaking());
    voice.speak(QStringLiteral("One short line."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return own.isSpeaking(); }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !own.isSpeaking(); }, 20'000));
}

// A blank text (an answer of spaces alone) once left the plugin speaking for good, and every later
// text waited behind it unheard for the rest of the session: it is dropped, and the next is heard.
TEST(QtSystemVoiceDesktop, ABlankTextLeavesTheVoiceFreeForTheNext)
{
    QtSystemVoice voice([](const QString&) {}, test::mediaLibrary());
    for (const QString& blank : {QStringLiteral(" "), QString(), QStringLiteral("\n\t")}) {
        SCOPED_TRACE(blank.toStdString());
        // Counted rather than watched: the plugin may start and end a text within a few milliseconds.
        QSignalSpy changes(&voice, &QtSystemVoice::speakingChanged);
        voice.speak(blank);
        voice.speak(QStringLiteral("Heard."));
        EXPECT_TRUE(QTest::qWaitFor([&] { return changes.size() >= 2 && !voice.isSpeaking(); }, 20'000))
            << "the text after it started and ended";
    }
}

// The engine fails some texts every time they are said at the usual pace: its sound, the whole of
// it, never reaches the speaker. Each of these is heard all the same, and the voice speaks from the
// moment the text is handed over until its end.
TEST(QtSystemVoiceDesktop, ATextTheEngineFailsIsHeard)
{
    for (const QString& failing : {QStringLiteral("Sorry, something went wrong, number 4."),
                                   QStringLiteral("Sorry, something went wrong, number 10.")}) {
        SCOPED_TRACE(failing.toStdString());
        QtSystemVoice voice([](const QString&) {}, test::mediaLibrary());
        test::SinkRecorder speaker;
        voice.speak(failing);
        EXPECT_TRUE(voice.isSpeaking());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !voice.isSpeaking(); }, 20'000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return speaker.loudestSoFar() > 1000; }, 10'000)) << "not heard";
    }
}

// Apologies for failed turns come in quick succession: each new text waits for the one being spoken
// instead of cutting it off, and the program lives on (cutting one off now and then crashed it).
TEST(QtSystemVoiceDesktop, TextsInQuickSuccessionFollowOneAnotherAndTakeNothingDown)
{
    QStringList console;
    QtSystemVoice voice([&](const QString& line) { console << line; }, test::mediaLibrary());
    for (int i = 0; i < 30; ++i) {
        voice.speak(QStringLiteral("Sorry, something went wrong."));
        QTest::qWait(50 + (i * 37) % 600); // gaps that land anywhere in the text before
    }
    QTest::qWait(1500);
    EXPECT_TRUE(console.isEmpty()) << console.join(QLatin1Char('\n')).toStdString();
}

// The program quits while the system voice speaks, just after the text was handed over or once it
// is heard: it ends, and promptly (a voice still sounding as the sound back end was torn down at
// exit kept the process from ending).
TEST(QtSystemVoiceDesktop, TheProgramQuitsPromptlyWhileTheVoiceSpeaks)
{
    for (const QString& moment : {QStringLiteral("at-once"), QStringLiteral("speaking")}) {
        QProcess program;
        program.start(QStringLiteral(KOLVI_SYSTEM_VOICE_QUITTER), {moment});
        // Far above what a busy machine needs to start, speak and end; far below a hang.
        const bool ended = QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30'000);
        EXPECT_TRUE(ended) << moment.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << moment.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << moment.toStdString();
        if (!ended) {
            program.kill();
            program.waitForFinished(); // test teardown
        }
    }
}
