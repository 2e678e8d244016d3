#include "panel/kit/PanelScrollArea.h"
#include "glass/ColorAlpha.h"
#include "glass/PanelColors.h"
#include "panel/kit/HoverLiftEffect.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// The panel's glass as it is drawn where no compositor runs. Its window's own background colour is
// set apart from it, so anything under a page that fills its background shows.
class Glass : public QWidget {
public:
    Glass()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::black);
        setPalette(palette);
    }
    static QRgb colour() { return withAlpha(PanelColors::panelFallbackTint(), 1).rgb(); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(colour())); }
};

// A solid white block standing in for a chip or a row.
class Block : public QWidget {
public:
    explicit Block(QSize size) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

constexpr int margin = 16;
constexpr int blockLength = 90;
constexpr int gapLength = 10;

// A page body: blocks 90 by 24 with gaps of 10 between them, laid along the orientation, 16 in from its edges.
QWidget* body(Qt::Orientation orientation, int blocks)
{
    auto* content = new QWidget;
    QBoxLayout* layout =
        orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(content)) : new QVBoxLayout(content);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(gapLength);
    for (int i = 0; i < blocks; ++i)
        layout->addWidget(new Block({blockLength, 24}));
    layout->addStretch(1);
    return content;
}

struct Page {
    Glass glass;
    PanelScrollArea* area;

    explicit Page(Qt::Orientation orientation, int blocks = 2) : Page(orientation, body(orientation, blocks)) { }
    Page(Qt::Orientation orientation, QWidget* content) : area(new PanelScrollArea(content, orientation))
    {
        auto* column = new QVBoxLayout(&glass);
        column->setContentsMargins(20, 20, 20, 20);
        column->addWidget(area);
        column->addStretch(1);
        glass.resize(440, 300);
        glass.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&glass));
    }
    QRgb pixel(QPoint inArea) { return glass.grab().toImage().pixel(area->mapTo(&glass, inArea)) | 0xff000000; }
    void turnWheel(int notches)
    {
        const QPointF at(area->width() / 2.0, area->height() / 2.0);
        QWheelEvent wheel(at, area->mapToGlobal(at), {}, QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area->viewport(), &wheel);
    }
};

const QRgb white = qRgb(255, 255, 255);

TEST(PanelScrollArea, APageBodyShowsThePanelsGlassBetweenWhatItHolds)
{
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SCOPED_TRACE(orientation == Qt::Vertical ? "a list" : "a strip of chips");
        Page page(orientation);
        // In the gap after the first block, away from any fade at an edge.
        const QPoint gap = orientation == Qt::Vertical ? QPoint(200, margin + 24 + gapLength / 2)
                                                       : QPoint(margin + blockLength + gapLength / 2, margin + 12);
        EXPECT_EQ(page.pixel(gap), Glass::colour());
        EXPECT_EQ(page.pixel(QPoint(margin + 30, margin + 12)), white) << "and what it holds on it";
    }
}

TEST(PanelScrollArea, AStripFadesWhereMoreOfItLiesAndAnOrdinaryWheelMovesItSideways)
{
    Page page(Qt::Horizontal, 8);
    QScrollBar* position = page.area->horizontalScrollBar();
    ASSERT_GT(position->maximum(), 0) << "the chips are wider than the strip";
    const int chipRow = margin + 12;
    const int lastColumn = page.area->width() - 1;

    // At the start its first chip stands whole, and the chip cut by the trailing edge fades out.
    EXPECT_EQ(page.pixel(QPoint(margin, chipRow)), white);
    EXPECT_EQ(page.pixel(QPoint(lastColumn - PanelScrollArea::fadeWidth - 2, chipRow)), white);
    EXPECT_NE(page.pixel(QPoint(lastColumn, chipRow)), white);

    page.turnWheel(1);
    EXPECT_GT(position->value(), 0) << "a wheel turned towards the user moves the strip towards its end";
    page.turnWheel(100);
    ASSERT_EQ(position->value(), position->maximum());
    // At the end the trailing edge stands clear and the leading one fades.
    EXPECT_EQ(page.pixel(QPoint(lastColumn - margin - 1, chipRow)), white);
    EXPECT_EQ(page.pixel(QPoint(lastColumn, chipRow)), Glass::colour()) << "the room after the last chip";
    EXPECT_NE(page.pixel(QPoint(0, chipRow)), white);

    page.turnWheel(-100);
    EXPECT_EQ(position->value(), 0);
}

TEST(PanelScrollArea, AListFadesItsRowsAtEachEdgeBeyondWhichMoreOfItLies)
{
    Page page(Qt::Vertical, 12);
    page.glass.resize(440, 200);
    QScrollBar* position = page.area->verticalScrollBar();
    ASSERT_GT(position->maximum(), margin) << "the rows are taller than the list";
    const int column = margin + 30;
    const int bottom = page.area->height() - 1;
    // The lowest point of a row within the last few pixels above the bottom edge.
    const auto rowAtBottom = [&] {
        for (int y = bottom; y > bottom - gapLength - 2; --y) {
            const int inContent = y + position->value() - margin;
            if (inContent >= 0 && inContent % (24 + gapLength) < 24)
                return y;
        }
        return -1;
    };

    // At the top: the first row whole, the rows running on below fading out towards the edge.
    EXPECT_EQ(page.pixel(QPoint(column, margin)), white) << "the first row whole at the top";
    ASSERT_GE(rowAtBottom(), 0);
    EXPECT_NE(page.pixel(QPoint(column, rowAtBottom())), white);

    // Part-way: the first row right at the top edge fades into it; the next stands whole.
    position->setValue(margin);
    EXPECT_NE(page.pixel(QPoint(column, 0)), white);
    EXPECT_EQ(page.pixel(QPoint(column, 24 + gapLength + 2)), white);

    // At the end the last row stands whole above the room after it.
    position->setValue(position->maximum());
    EXPECT_EQ(page.pixel(QPoint(column, bottom - margin - 2)), white);
}

TEST(PanelScrollArea, RowsThatLiftUnderThePointerStayInPlaceWhileTheListFades)
{
    QWidget* content = body(Qt::Vertical, 12);
    // Rows drawn through an effect of their own, as rows that grow under the pointer are.
    for (Block* row : content->findChildren<Block*>())
        row->setGraphicsEffect(new HoverLiftEffect(row));
    // The third row under the pointer.
    static_cast<HoverLiftEffect*>(content->findChildren<Block*>().at(2)->graphicsEffect())->setLook(1.02, 0.1);
    Page page(Qt::Vertical, content);
    page.glass.resize(440, 200);
    QScrollBar* position = page.area->verticalScrollBar();
    ASSERT_GT(position->maximum(), margin);
    const int column = margin + 30;
    for (const int scrolled : {0, margin}) {
        SCOPED_TRACE(scrolled);
        position->setValue(scrolled);
        // The second and third rows whole where the list puts them, glass in the gaps around them
        // and beside them.
        const int top = margin + 2 * (24 + gapLength) - scrolled;
        EXPECT_EQ(page.pixel(QPoint(column, top + 12)), white);
        EXPECT_EQ(page.pixel(QPoint(column, top - 12 - gapLength)), white);
        EXPECT_EQ(page.pixel(QPoint(column, top - gapLength / 2)), Glass::colour());
        EXPECT_EQ(page.pixel(QPoint(column, top + 24 + gapLength / 2)), Glass::colour());
        EXPECT_EQ(page.pixel(QPoint(margin + blockLength + 10, top + 12)), Glass::colour());
    }
}

TEST(PanelScrollArea, ALineAppearingBelowTheViewIsBroughtWhollyIntoView)
{
    QWidget* content = body(Qt::Vertical, 12);
    auto* warning = new Block({blockLength, 40});
    warning->hide();
    static_cast<QBoxLayout*>(content->layout())->insertWidget(12, warning);
    Page page(Qt::Vertical, content);
    page.glass.resize(440, 200);
    page.area->keepInViewWhenShown(warning);
    QScrollBar* position = page.area->verticalScrollBar();
    // Scrolled down to the last row, as to the button the line explains.
    position->setValue(position->maximum());

    warning->show();
    const auto inView = [&] {
        const QRect shown(warning->mapTo(page.area->viewport(), QPoint(0, 0)), warning->size());
        return page.area->viewport()->rect().contains(shown);
    };
    EXPECT_TRUE(QTest::qWaitFor(inView, 5000));
    // Shown again later, after the user scrolled back up, it is brought into view again.
    const int withWarning = position->maximum();
    warning->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return position->maximum() < withWarning; }, 5000));
    position->setValue(0);
    warning->show();
    EXPECT_TRUE(QTest::qWaitFor(inView, 5000));
}

} // namespace
