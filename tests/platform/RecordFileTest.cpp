/*
 * Checks how JSON records are written to and read from disk, on real files in a temporary
 * directory that each test makes for itself. Writing has to keep the file private and clear away
 * temporaries left by earlier writes. Reading has to tell a missing file from a corrupt one, and
 * it changes the directory: a corrupt file is moved to an aside name, whose path the result
 * carries, so its content survives.
 */
#include "platform/RecordFile.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolvi;

TEST(RecordFile, WritesPrivatelyAndReadsBack)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/Yorb/records.json");
    ASSERT_TRUE(RecordFile::writeJson(path, QJsonDocument(QJsonArray{1, 2})));
    EXPECT_EQ(test::fileMode(path), 0600);
    // The test never creates this directory, so the write has to, and with access for the owner
    // alone; the file's own mode wouldn't hide its name from others.
    EXPECT_EQ(test::fileMode(root.path() + QStringLiteral("/Yorb")), 0700);
    const auto read = RecordFile::readJson(path);
    EXPECT_EQ(read.status, RecordFile::Status::Ok);
    EXPECT_EQ(read.document.array().size(), 2);
}

TEST(RecordFile, MissingAndCorruptFilesAreToldApartAndTheBadOneIsKept)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/records.json");
    EXPECT_EQ(RecordFile::readJson(path).status, RecordFile::Status::Missing);

    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{ not json");
    bad.close();
    EXPECT_EQ(RecordFile::readJson(path).status, RecordFile::Status::Corrupt);
    // The read itself moved the file away, so a later write to the path can't overwrite the bad
    // content.
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(root.path()).entryList({QStringLiteral("records.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(root.path() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
}

TEST(RecordFile, AWriteRemovesWhatAnUnfinishedEarlierWriteLeftBehind)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/session.json");
    // What a write cut short by a crash leaves: its temporary, holding what was being written.
    for (const char* name : {"/session.json.writing-a1B2c3", "/session.json.writing-zzzzzz"}) {
        QFile left(root.path() + QLatin1String(name));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("{\"token\":\"secret\"}");
    }
    // Shares the "session.json." beginning with the temporaries but lacks "writing-", so it must
    // survive the removal.
    QFile other(root.path() + QStringLiteral("/session.json.backup"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    ASSERT_TRUE(RecordFile::writeJson(path, QJsonDocument(QJsonArray{1})));
    // Comparing the whole listing shows that both old temporaries are gone and also that this
    // write left none of its own.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("session.json"), QStringLiteral("session.json.backup")}));
    EXPECT_EQ(test::fileMode(path), 0600);
    EXPECT_EQ(RecordFile::readJson(path).document.array(), QJsonArray{1});
}

TEST(RecordFile, CorruptFilesReadInQuickSuccessionEachGetAnAsideNameOfTheirOwn)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/records.json");
    QStringList asides;
    // The rounds follow each other at once, so an aside name built from a coarse time alone would
    // repeat. Were a name reused, the checks below would find "bad 1" where "bad 0" should be, or
    // no file.
    for (int round = 0; round < 3; ++round) {
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("bad " + QByteArray::number(round));
        bad.close();
        const RecordFile::JsonRead read = RecordFile::readJson(path);
        EXPECT_EQ(read.status, RecordFile::Status::Corrupt);
        ASSERT_FALSE(read.asidePath.isEmpty());
        asides.append(read.asidePath);
    }
    EXPECT_FALSE(QFile::exists(path));
    for (int round = 0; round < 3; ++round) {
        QFile kept(asides[round]);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << asides[round].toStdString();
        EXPECT_EQ(kept.readAll(), "bad " + QByteArray::number(round));
    }
}

TEST(RecordFile, ACorruptFileThatCannotBeMovedIsNotReportedAsMoved)
{
    QTemporaryDir root;
    // A name so long that no aside name fits the file system's limit: the move fails.
    const QString path = root.path() + QLatin1Char('/') + QString(240, QLatin1Char('r'));
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{ not json");
    bad.close();

    // The name has 240 characters and ".corrupt-" adds 9, which makes 249 and leaves 6 for the
    // rest under the usual limit of 255.
    const RecordFile::JsonRead read = RecordFile::readJson(path);
    EXPECT_EQ(read.status, RecordFile::Status::Corrupt);
    EXPECT_TRUE(read.asidePath.isEmpty());
    // Opening the same path again shows that the file stayed where it was, as the empty aside path
    // says.
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QByteArray("{ not json"));
}
