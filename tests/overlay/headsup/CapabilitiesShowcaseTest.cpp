#include "overlay/headsup/CapabilityShowcaseItem.h"
#include "overlay/headsup/YorbCapabilitiesShowcaseController.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kolvi;

TEST(CapabilitiesShowcase, EightCardsWithStableIdsAndNoHighlightBeforeAnIntroduction)
{
    YorbCapabilitiesShowcaseController& showcase = YorbCapabilitiesShowcaseController::shared();
    EXPECT_EQ(&YorbCapabilitiesShowcaseController::shared(), &showcase);
    const QList<CapabilityShowcaseItem>& items = showcase.state().items();
    ASSERT_EQ(items.size(), 8);
    QSet<QUuid> ids;
    for (const CapabilityShowcaseItem& item : items) {
        ids.insert(item.id);
        EXPECT_FALSE(item.icon.isEmpty() || item.title.isEmpty() || item.blurb.isEmpty() || item.spokenLine.isEmpty());
        EXPECT_FALSE(item.spokenLine.contains(QStringLiteral("Mac"))
                     || item.spokenLine.contains(QStringLiteral("option")))
            << item.spokenLine.toStdString();
    }
    EXPECT_EQ(ids.size(), 8);
    EXPECT_EQ(capabilityShowcaseItems()[3].id, items[3].id);
    EXPECT_EQ(items.first().title, QStringLiteral("See your screen"));
    EXPECT_EQ(items.last().title, QStringLiteral("Roast you, if you want"));
    EXPECT_EQ(showcase.state().highlightedIndex(), std::nullopt);
    EXPECT_FALSE(showcase.state().isPresented());
}
