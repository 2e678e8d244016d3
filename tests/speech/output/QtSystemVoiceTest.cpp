#include "speech/output/QtSystemVoice.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kolvi;

// A desktop without any usable engine says so and stays silent instead of failing.
TEST(QtSystemVoice, MissingEngineIsAConsoleLine)
{
    QStringList console;
    QtSystemVoice voice([&](const QString& line) { console << line; }, {QStringLiteral("no-such-engine")});
    voice.speak(QStringLiteral("Sorry, something went wrong."));
    voice.speak(QStringLiteral("Again."));
    ASSERT_EQ(console.size(), 2);
    EXPECT_TRUE(console.first().startsWith(QStringLiteral("⚠️ System voice unavailable: no speech engine (no-such-engine)")));
}
