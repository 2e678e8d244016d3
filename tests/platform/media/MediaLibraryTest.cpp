#include "platform/media/MediaLibrary.h"

#include "support/FinishTask.h"

#include <QThread>
#include <QtConcurrent>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct Unopenable {
    const char* path;
    const char* reason;
};

} // namespace

// A library that is missing, or isn't the media library, is said once and leaves every caller
// without backends instead of failing.
TEST(MediaLibrary, ALibraryThatCantBeOpenedIsSaidOnceAndGivesNoBackends)
{
    for (const Unopenable& library : {Unopenable{"/nonexistent/kolvi-media.so", "No such file"},
                                      Unopenable{"libm.so.6", "has no kolviMediaBackends"}}) {
        SCOPED_TRACE(library.path);
        QStringList console;
        MediaLibrary media(QString::fromLatin1(library.path), [&](const QString& line) { console << line; });
        EXPECT_TRUE(media.loadError().isEmpty());
        EXPECT_EQ(media.open(), nullptr);
        EXPECT_EQ(test::finish(media.load()), nullptr);
        EXPECT_TRUE(media.loadError().contains(QLatin1String(library.reason))) << media.loadError().toStdString();
        ASSERT_EQ(console.size(), 1);
        EXPECT_TRUE(console.first().contains(media.loadError()));
    }
}

// Threads asking at once all get the one library, and the awaited opening runs off the caller's thread.
TEST(MediaLibrary, TheLibraryBuiltWithTheProgramOpensOnceForEveryThread)
{
    QStringList console;
    MediaLibrary media(QStringLiteral(KOLVI_MEDIA_LIBRARY), [&](const QString& line) { console << line; });
    QList<QFuture<MediaBackends*>> askers;
    for (int i = 0; i < 4; ++i)
        askers << QtConcurrent::run([&media] { return media.open(); });
    MediaBackends* const loaded = test::finish(media.load());
    ASSERT_NE(loaded, nullptr);
    for (QFuture<MediaBackends*>& asker : askers)
        EXPECT_EQ(asker.result(), loaded);
    EXPECT_TRUE(media.loadError().isEmpty());
    EXPECT_TRUE(console.isEmpty());
    EXPECT_NE(loaded->pulse().pa_context_new, nullptr);
}
