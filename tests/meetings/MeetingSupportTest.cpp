/*
 * Checks when meeting transcription is on offer, and in which languages. MeetingSupport gets its
 * two probes as lambdas and answers once refresh has finished. The engine is pointed at a
 * temporary folder of empty model files, so its choice of languages rests on file and folder names
 * alone.
 */
#include "meetings/MeetingSupport.h"
#include "meetings/PocketSphinxMeetingEngine.h"
#include "support/FinishTask.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;

TEST(MeetingSupport, AvailableOnlyWithTheModelAndTheSoundServer)
{
    struct Case {
        bool model;
        bool server;
    };
    for (const Case check : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        MeetingSupport support([&] { return check.model; }, [&] { return check.server; });
        EXPECT_FALSE(support.available()) << "unavailable until asked";
        QSignalSpy changed(&support, &MeetingSupport::availableChanged);
        const bool answer = test::finish(support.refresh());
        EXPECT_EQ(answer, check.model && check.server);
        EXPECT_EQ(support.available(), answer);
        // The answer starts out false, so a refresh that finds false is no change and sends no
        // signal; only the case with both probes true announces one.
        EXPECT_EQ(changed.size(), answer ? 1 : 0);
    }
}

// The engine offers the languages whose model files are all there; a folder without them, or one
// that names no language, is no language.
TEST(PocketSphinxMeetingEngine, OffersTheLanguagesWhoseModelIsComplete)
{
    QTemporaryDir root;
    const auto make = [&](const QString& language, bool complete) {
        QDir folder(root.path());
        folder.mkpath(language + QLatin1Char('/') + language);
        QFile(root.filePath(language + QLatin1Char('/') + language + QStringLiteral(".lm.bin")))
            .open(QIODevice::WriteOnly);
        // Without the dictionary the folder is incomplete, as de-de is below.
        if (complete)
            QFile(root.filePath(language + QStringLiteral("/cmudict-") + language + QStringLiteral(".dict")))
                .open(QIODevice::WriteOnly);
    };
    make(QStringLiteral("en-us"), true);
    make(QStringLiteral("de-de"), false);
    // Both files are there, so it is the folder's name, which is no locale, that keeps this one
    // out.
    make(QStringLiteral("notes"), true);
    const PocketSphinxMeetingEngine engine(root.path());
    EXPECT_EQ(engine.supportedLocales(), QList<QLocale>{QLocale(QStringLiteral("en_US"))});
    EXPECT_TRUE(engine.recognizer(QLocale(QStringLiteral("en_US"))));
    EXPECT_FALSE(engine.recognizer(QLocale(QStringLiteral("de_DE"))));
    EXPECT_TRUE(PocketSphinxMeetingEngine(root.filePath(QStringLiteral("missing"))).supportedLocales().isEmpty());
}
