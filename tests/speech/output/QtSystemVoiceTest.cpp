/*
 * Checks what the system voice does when it can't get an engine, once for an unknown engine name
 * and once for a media library that can't be loaded. Both cases run the same steps and expect the
 * same opening words on the console.
 */
#include "speech/output/QtSystemVoice.h"
#include "support/TestMediaLibrary.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kolvi;

// A desktop without any usable engine, or without the media library, says so and stays silent
// instead of failing.
TEST(QtSystemVoice, MissingEngineIsAConsoleLine)
{
    // Declared before the table, which holds references to the libraries rather than copies.
    MediaLibrary missing(QStringLiteral("/nonexistent/kolvi-media.so"), [](const QString&) {});
    const struct {
        QString engine;
        MediaLibrary& library;
    } cases[] = {{QStringLiteral("no-such-engine"), test::mediaLibrary()}, {QStringLiteral("flite"), missing}};
    for (const auto& [engine, library] : cases) {
        SCOPED_TRACE(engine.toStdString());
        QStringList console;
        QtSystemVoice voice([&](const QString& line) { console << line; }, library, {engine});
        voice.speak(QStringLiteral("Sorry, something went wrong."));
        voice.speak(QStringLiteral("Again."));
        // An assertion that ends the test, because first() below needs a line to read.
        ASSERT_EQ(console.size(), 2);
        EXPECT_TRUE(console.first().startsWith(
            QStringLiteral("⚠️ System voice unavailable: no speech engine (%1)").arg(engine)));
        // An empty engine name is how the voice shows that it has none.
        EXPECT_TRUE(voice.engine().isEmpty());
    }
}
