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
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(root.path()).entryList({QStringLiteral("records.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(root.path() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
}
