#include "core/RecordStoreFile.h"
#include "support/StoreFolder.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

QJsonDocument listOf(int count)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(i);
    return QJsonDocument(records);
}

} // namespace

// What the file held can't be kept beside it (its name leaves no room for a kept copy's suffix,
// while the file itself is written as usual): the writes that would replace it are refused while
// it is there, each trying again, and go through once it is gone, which leaves nothing to keep.
TEST(RecordStoreFile, AFileThatCantBeKeptHoldsBackWritesOnlyWhileItIsThere)
{
    constexpr RecordStoreFile::Limits limits{.records = 2, .bytes = 1000};
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"unreadable", "[1,"},
        {"more records than the store keeps", "[1,2,3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::StoreFolder folder;
        const QString name = QString(235, QLatin1Char('r')) + QStringLiteral(".json");
        folder.write(name, c.content);
        RecordStoreFile file(folder.filePath(name), QStringLiteral("test"), limits, folder.log);
        (void)file.read([](const QJsonDocument& document) { return std::optional(document); });

        EXPECT_FALSE(file.write(listOf(2), {}));
        EXPECT_FALSE(file.write(listOf(1), {}));
        EXPECT_EQ(folder.bytes(name), c.content);

        ASSERT_TRUE(QFile::remove(folder.filePath(name)));
        EXPECT_TRUE(file.write(listOf(2), {}));
        EXPECT_EQ(folder.json(name).toJson(), listOf(2).toJson());
        EXPECT_TRUE(file.write(listOf(1), {}));
        EXPECT_EQ(folder.json(name).toJson(), listOf(1).toJson());
    }
}
