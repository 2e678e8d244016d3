/*
 * Checks the list of capability cards in two ways. The first test reads it through the shared
 * showcase controller and compares texts, ids and the state before anything is presented. The
 * second paints each card's icon into a small transparent image and judges the pixels, so a
 * missing, tiny or repeated drawing fails without a window being opened.
 */
#include "overlay/headsup/CapabilityShowcaseItem.h"
#include "overlay/headsup/YorbCapabilitiesShowcaseController.h"
#include "ui/SymbolIcon.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

using namespace kolvi;

TEST(CapabilitiesShowcase, EightCardsWithStableIdsAndNoHighlightBeforeAnIntroduction)
{
    YorbCapabilitiesShowcaseController& showcase = YorbCapabilitiesShowcaseController::shared();
    EXPECT_EQ(&YorbCapabilitiesShowcaseController::shared(), &showcase);
    const QList<CapabilityShowcaseItem>& items = showcase.state().items();
    // An assertion rather than an expectation, because items[3], first() and last() below need a
    // filled list.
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
    // The free function and the controller must hand out the same id for a card, so ids may not be
    // made afresh on each call.
    EXPECT_EQ(capabilityShowcaseItems()[3].id, items[3].id);
    EXPECT_EQ(items.first().title, QStringLiteral("See your screen"));
    EXPECT_EQ(items.last().title, QStringLiteral("Roast you, if you want"));
    EXPECT_EQ(showcase.state().highlightedIndex(), std::nullopt);
    EXPECT_FALSE(showcase.state().isPresented());
}

TEST(CapabilitiesShowcase, EveryCapabilityHasASymbolOfItsOwnThatFillsItsPlace)
{
    constexpr int side = 32;
    QList<QImage> drawn;
    for (const CapabilityShowcaseItem& item : capabilityShowcaseItems()) {
        SCOPED_TRACE(item.title.toStdString());
        EXPECT_TRUE(SymbolIcon::isKnown(item.icon)) << item.icon.toStdString();
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SymbolIcon::paint(painter, QRectF(0, 0, side, side), item.icon, Qt::white, side);
        // Painting has to end before the pixels are read and the image is copied into the list.
        painter.end();
        // The inked part of the square: a glyph drawn as a dot in its middle reads as nothing.
        QRect ink;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    ink |= QRect(x, y, 1, 1);
        // With side 32 the limit is 64 / 3 = 21 whole pixels. The longer edge counts, so a tall,
        // narrow glyph passes.
        EXPECT_GE(std::max(ink.width(), ink.height()), side * 2 / 3) << ink.width() << "×" << ink.height();
        for (const QImage& other : drawn)
            EXPECT_NE(image, other) << "drawn like an earlier capability";
        drawn.append(image);
    }
}
