#include "speech/output/QtSystemVoice.h"
#include "support/TestMediaLibrary.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

// An engine fails the texts, whether it leaves its error state after each failure or stays there,
// answering later texts or not. Each text is tried at every pace and, failed every time, given up
// within a bounded time with a line on the console, and the voice rests; once the engine speaks
// again, so does the voice. An engine that stayed in its error state once kept the voice speaking,
// and the companion responding, until the user stopped it.
TEST(QtSystemVoiceFailingEngine, ATextFailedAtEveryTryIsGivenUpAndTheVoiceRests)
{
    // Before anything asks which engines there are: the toolkit looks for them once.
    QCoreApplication::addLibraryPath(QStringLiteral(KOLVI_FAILING_SPEECH_ENGINE_PLUGINS));
    QStringList console;
    QtSystemVoice voice([&](const QString& line) { console << line; }, test::mediaLibrary(),
                        {QStringLiteral("kolvi-failing")});
    const struct {
        QString text;
        bool givenUp;
    } cases[] = {
        {QStringLiteral("fail, then it recovers"), true},
        {QStringLiteral("fail, and it stays in its error state"), true},
        {QStringLiteral("fail, and silent while in its error state"), true},
        {QStringLiteral("spoken once the engine speaks again"), false},
    };
    for (const auto& [text, givenUp] : cases) {
        SCOPED_TRACE(text.toStdString());
        console.clear();
        voice.speak(text);
        EXPECT_TRUE(voice.isSpeaking());
        // Far above the bounded tries on a busy machine; far below a voice that never rests.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !voice.isSpeaking(); }, 30'000));
        EXPECT_EQ(voice.engine(), QStringLiteral("kolvi-failing"));
        const QString said = givenUp ? QStringLiteral("⚠️ System voice: a text of %1 characters was not said: the "
                                                      "kolvi-failing engine failed it 4 times")
                                           .arg(text.size())
                                     : QString();
        EXPECT_EQ(console.join(QLatin1Char('\n')).toStdString(), said.toStdString());
    }
}
