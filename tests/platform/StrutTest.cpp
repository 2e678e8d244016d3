/*
 * Checks how much of each monitor is left once the bars' reserved strips are taken away. The
 * values of a strut are first parsed against the root window's size, then the work area is
 * computed for one monitor at a time from all struts and, where there is one, the desktop's own
 * work area.
 */
#include "platform/Strut.h"

#include <gtest/gtest.h>

using kolvi::Strut;

namespace {

// The test desktop's two monitors side by side on one root window, the right one shorter.
const QSize root(3200, 1080);
const QRect left(0, 0, 1920, 1080);
const QRect right(1920, 0, 1280, 1024);

Strut strut(const QList<quint32>& values)
{
    // Dereferences without a check, so the list must have a length that fromValues accepts; the
    // tests pass 4 or 12 values.
    return *Strut::fromValues(values, root);
}

} // namespace

TEST(Strut, EachMonitorLosesOnlyWhatTheBarsOverItKeep)
{
    struct Case {
        const char* name;
        QList<Strut> struts;
        std::optional<QRect> desktopWorkArea;
        QRect left;
        QRect right;
    };
    // Values run left, right, top, bottom, then a start and end for each in that order, ends
    // included. Strips are measured from the root window's edges, not the monitor's: a bottom bar
    // of 96 ends the usable area at 1080 - 96 = 984, so the right monitor, 1024 high, loses only
    // 40 rows. A right dock of 48 leaves 3200 - 48 - 1920 = 1232 columns.
    const QList<Case> cases = {
        {"no bars", {}, std::nullopt, left, right},
        {"top bar over the left monitor",
         {strut({0, 0, 32, 0, 0, 0, 0, 0, 0, 1919, 0, 0})},
         std::nullopt,
         {0, 32, 1920, 1048},
         right},
        {"top bar of the older kind spans both",
         {strut({0, 0, 32, 0})},
         std::nullopt,
         {0, 32, 1920, 1048},
         {1920, 32, 1280, 992}},
        // Counted from the root window's bottom, 56 rows below the shorter monitor.
        {"bottom bar under the right monitor",
         {strut({0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 1920, 3199})},
         std::nullopt,
         left,
         {1920, 0, 1280, 984}},
        {"left dock and right dock",
         {strut({64, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}), strut({0, 48, 0, 0, 0, 0, 0, 1023, 0, 0, 0, 0})},
         std::nullopt,
         {64, 0, 1856, 1080},
         {1920, 0, 1232, 1024}},
        {"the desktop's work area alone", {}, QRect(0, 27, 3200, 1053), {0, 27, 1920, 1053}, {1920, 27, 1280, 997}},
        {"a work area off every monitor is ignored", {}, QRect(5000, 0, 10, 10), left, right},
        {"a bar that leaves nothing is ignored", {strut({0, 0, 1080, 0})}, std::nullopt, left, right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Strut::workArea(left, root, c.struts, c.desktopWorkArea), c.left);
        EXPECT_EQ(Strut::workArea(right, root, c.struts, c.desktopWorkArea), c.right);
    }
}

TEST(Strut, ReadsTheTwoFormsOfTheProperty)
{
    EXPECT_FALSE(Strut::fromValues({1, 2, 3}, root));
    const Strut old = strut({1, 2, 3, 4});
    EXPECT_EQ(old.top, 3);
    // The four-value form has no ranges, so each strip runs along the whole root edge: 0 to 3200 -
    // 1 across and 0 to 1080 - 1 down.
    EXPECT_EQ(old.topEndX, 3199);
    EXPECT_EQ(old.leftEndY, 1079);
    const Strut partial = strut({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(partial.bottomEndX, 12);
    EXPECT_EQ(partial.leftStartY, 5);
}
