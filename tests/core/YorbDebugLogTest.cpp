#include "core/YorbDebugLog.h"
#include "support/FakeClock.h"
#include "support/FileMode.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;
using Category = YorbDebugLog::Category;

namespace {

struct LogFixture : ::testing::Test {
    QTemporaryDir root;
    QString folder = root.path() + QStringLiteral("/Yorb");
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 42))};
    YorbDebugLog log{folder, clock};

    QStringList lines(const QString& name = QStringLiteral("yorb-debug.log"))
    {
        log.flush();
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        all.removeLast(); // after the final line feed
        return all;
    }
};

} // namespace

TEST_F(LogFixture, LinesCarryTimeInteractionAndCategory)
{
    log.log(Category::voiceState, QStringLiteral("idle → listening"));
    log.beginInteraction(QStringLiteral("what is\nthis"));
    log.log(Category::tool, QStringLiteral("line one\nline two"));
    log.endInteraction(QStringLiteral("done"));
    log.log(Category::info, QStringLiteral("after"));

    const QStringList got = lines();
    ASSERT_EQ(got.size(), 6);
    EXPECT_EQ(got[0], QStringLiteral("[09:05:07.042] ----   [voiceState] idle → listening"));
    const QRegularExpression start(
        QStringLiteral("^\\[09:05:07\\.042\\] ([0-9a-f]{4}) ▶ START transcript=\"what is this\"$"));
    const auto match = start.match(got[1]);
    ASSERT_TRUE(match.hasMatch()) << got[1].toStdString();
    const QString id = match.captured(1);
    EXPECT_EQ(got[2], QStringLiteral("[09:05:07.042] %1   [tool] line one").arg(id));
    EXPECT_EQ(got[3], QStringLiteral("line two")); // plain messages keep their line feeds
    EXPECT_EQ(got[4], QStringLiteral("[09:05:07.042] %1 ■ END done").arg(id));
    EXPECT_EQ(got[5], QStringLiteral("[09:05:07.042] %1   [info] after").arg(id));
    EXPECT_EQ(test::fileMode(log.filePath()), 0600);
    EXPECT_EQ(test::fileMode(folder), 0700);
}

TEST_F(LogFixture, TranscriptAndSpeechAreCutAtTheirLimits)
{
    struct Case {
        qsizetype transcript;
        qsizetype speech;
        bool transcriptCut;
        bool speechCut;
    };
    const Case cases[] = {{200, 160, false, false}, {201, 161, true, true}};
    for (const Case& c : cases) {
        log.beginInteraction(QString(c.transcript, QLatin1Char('t')));
        log.logSpeech(QString(c.speech, QLatin1Char('r')), QString(c.speech, QLatin1Char('s')));
    }
    const QStringList got = lines();
    ASSERT_EQ(got.size(), 4);
    for (int i = 0; i < 2; ++i) {
        const QString t(200, QLatin1Char('t'));
        const QString r(160, QLatin1Char('r'));
        const QString s(160, QLatin1Char('s'));
        const QString ellipsis = cases[i].transcriptCut ? QStringLiteral("…") : QString();
        EXPECT_TRUE(got[2 * i].endsWith(QStringLiteral("transcript=\"") + t + ellipsis + QLatin1Char('"')));
        const QString cut = cases[i].speechCut ? QStringLiteral("…") : QString();
        EXPECT_TRUE(got[2 * i + 1].endsWith(QStringLiteral("  [speak] raw=\"") + r + cut
                                            + QStringLiteral("\" spoken=\"") + s + cut + QLatin1Char('"')))
            << got[2 * i + 1].toStdString();
    }
}

TEST_F(LogFixture, RotatesOnlyAboveTheLimitAndKeepsOneOlderCopy)
{
    log.log(Category::info, QStringLiteral("first"));
    log.flush();
    QFile file(log.filePath());
    ASSERT_TRUE(file.resize(qint64(YorbDebugLog::maxFileSizeBytes)));
    log.log(Category::info, QStringLiteral("at the limit"));
    log.flush();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/yorb-debug.1.log")));

    QFile older(folder + QStringLiteral("/yorb-debug.1.log"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("stale");
    older.close();
    log.log(Category::info, QStringLiteral("over the limit"));
    const QStringList fresh = lines();
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_TRUE(fresh[0].endsWith(QStringLiteral("over the limit")));
    EXPECT_GT(QFileInfo(older.fileName()).size(), qint64(YorbDebugLog::maxFileSizeBytes));
}

TEST_F(LogFixture, ADeletedFileIsMadeAnewAndADeletedFolderFailsSilently)
{
    log.log(Category::info, QStringLiteral("one"));
    log.flush();
    QFile::remove(log.filePath());
    log.log(Category::info, QStringLiteral("two"));
    EXPECT_EQ(lines().size(), 1);

    QDir(folder).removeRecursively();
    log.log(Category::info, QStringLiteral("three"));
    EXPECT_TRUE(lines().isEmpty());
}
