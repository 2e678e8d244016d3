#include "meetings/AudioBacklog.h"

#include <gtest/gtest.h>

using namespace kolvi;

// Room is made by cutting whole samples off the oldest audio, never by refusing the newest, and
// one time of falling behind is reported once.
TEST(AudioBacklog, DropsTheOldestWholeSamplesToMakeRoom)
{
    AudioBacklog backlog(8);
    EXPECT_TRUE(backlog.add(QByteArray("aabbcc")).wasEmpty);

    AudioBacklog::Added added = backlog.add(QByteArray("ddee"));
    EXPECT_FALSE(added.wasEmpty);
    EXPECT_EQ(added.droppedBytes, 2);
    EXPECT_TRUE(added.startedDropping);

    added = backlog.add(QByteArray("f")); // odd excess: a whole sample goes
    EXPECT_EQ(added.droppedBytes, 2);
    EXPECT_FALSE(added.startedDropping);
    EXPECT_EQ(backlog.sizeBytes(), 7);

    added = backlog.add(QByteArray("gghhiijjkk")); // more than the whole backlog holds
    EXPECT_EQ(backlog.sizeBytes(), 8);
    EXPECT_EQ(backlog.take(), QByteArray("hhiijjkk"));
    EXPECT_FALSE(backlog.take());

    // Caught up: the next drop is a new time of falling behind.
    backlog.add(QByteArray("llmmnnoo"));
    EXPECT_TRUE(backlog.add(QByteArray("pp")).startedDropping);
    EXPECT_EQ(backlog.take(), QByteArray("mmnnoo"));
}
