#include "ui/OwnWindow.h"
#include "ui/CoveredArea.h"

#include <gtest/gtest.h>

using namespace kolvi;

TEST(OwnWindow, AWindowThatGivesWayLeavesThePanelsPlaceOnlyWhileThePanelIsShown)
{
    OwnWindow panel(Qt::Tool | Qt::FramelessWindowHint);
    panel.setCoversOthers();
    panel.setGeometry(100, 100, 200, 150);
    OwnWindow bubble(Qt::Tool | Qt::FramelessWindowHint);
    bubble.setGivesWayToCovers();
    bubble.setGeometry(250, 200, 100, 100);
    bubble.show();
    EXPECT_TRUE(bubble.mask().isEmpty()) << "no panel yet";

    panel.show();
    EXPECT_EQ(CoveredArea::shared().region(), QRegion(100, 100, 200, 150));
    // The bubble's corner under the panel, (250, 200) to (300, 250), is cut away.
    EXPECT_EQ(bubble.mask(), QRegion(0, 0, 100, 100) - QRegion(0, 0, 50, 50));

    // Moved clear of the panel, the bubble is whole again; back under it, cut again.
    bubble.move(400, 400);
    EXPECT_TRUE(bubble.mask().isEmpty());
    bubble.move(250, 200);
    EXPECT_FALSE(bubble.mask().isEmpty());

    panel.hide();
    EXPECT_TRUE(CoveredArea::shared().region().isEmpty());
    EXPECT_TRUE(bubble.mask().isEmpty());
}
