/*
 * Checks the shared pieces of a panel page: its header, footer buttons, text labels, count badge
 * and symbol table. The widget tests read names, palettes and text formats straight from the
 * objects, and put a window on screen only where a mouse click has to reach a button. The symbol
 * tests draw off screen and read pixels back, sharing a helper that counts the pixels a symbol
 * touches. The locale test changes a process-wide setting and has to put it back.
 */
#include "panel/kit/PageChrome.h"
#include "glass/PanelColors.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/EmptyState.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelSwitch.h"
#include "support/FakeClock.h"
#include "ui/PlainButton.h"
#include "ui/SymbolIcon.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <array>

using namespace kolvi;

namespace {

// Every control a screen reader could land on says what it does in words, and shows the hand.
void expectSpeakableAndPointing(QWidget& view)
{
    // The search is recursive and matches subclasses, so buttons nested in rows or layouts inside
    // the view are found too.
    const QList<QAbstractButton*> buttons = view.findChildren<QAbstractButton*>();
    // Without this an empty view would pass, since the loop would have nothing to check. A failure
    // here leaves the helper but not the test that called it.
    ASSERT_FALSE(buttons.isEmpty());
    for (QAbstractButton* button : buttons) {
        const QString name = button->accessibleName();
        EXPECT_FALSE(name.trimmed().isEmpty()) << button->metaObject()->className();
        // The name has to start with a Latin letter, so one that opens with a glyph, a digit or a
        // space fails even though it is not blank.
        EXPECT_TRUE(name.contains(QRegularExpression(QStringLiteral("^[A-Za-z]")))) << name.toStdString();
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << name.toStdString();
    }
}

TEST(PageChrome, EveryButtonHasANameAndThePointingHand)
{
    // Declared before the header so that it is destroyed after it.
    test::FakeClock clock;
    PanelPageHeader header(QStringLiteral("Memory"), clock, {});
    header.addCountBadge(3);
    header.addTrailing(PageChrome::trashButton(QStringLiteral("Delete")));
    expectSpeakableAndPointing(header);
    EXPECT_EQ(header.closeButton()->accessibleName(), QStringLiteral("Close"));
    EXPECT_EQ(header.backButton()->accessibleName(), QStringLiteral("Back to Home"));

    QWidget footer;
    auto* layout = new QVBoxLayout(&footer);
    // Adding to the layout makes the footer the parent of each widget, which is what lets the
    // search find them and the footer delete them.
    layout->addWidget(
        PageChrome::clearAllButton([] {}, new QLabel(QStringLiteral("Clear all")), QStringLiteral("Clear all memory")));
    layout->addWidget(PageChrome::roundIconButton(QStringLiteral("pencil"), 20, QStringLiteral("Edit")));
    layout->addWidget(new PanelSwitch(QStringLiteral("Roast mode")));
    expectSpeakableAndPointing(footer);
}

TEST(PageChrome, SymbolsInsideButtonsDrawInTheInk)
{
    test::FakeClock clock;
    PanelPageHeader header(QStringLiteral("Meetings"), clock, {});
    header.addTrailing(PageChrome::trashButton(QStringLiteral("Delete")));
    const QList<InkSymbol*> symbols = header.findChildren<InkSymbol*>();
    // The back button holds two symbols, the trash and close buttons one each. The count is
    // checked first so that a missing symbol cannot slip past the loop below.
    ASSERT_EQ(symbols.size(), 4) << "back (two), trash, close";
    // Compares the colour the palette holds for the symbol's foreground role, not painted pixels,
    // so the header need not be shown.
    for (const InkSymbol* symbol : symbols)
        EXPECT_EQ(symbol->palette().color(symbol->foregroundRole()), PanelColors::adaptiveTextColor(0.52))
            << symbol->name().toStdString();
}

TEST(PageChrome, HeaderButtonsLeadBackAndClose)
{
    test::FakeClock clock;
    PanelPageHeader header(QStringLiteral("Settings"), clock, {});
    // The spies are connected before the clicks, as they record only what is emitted after they
    // are made.
    QSignalSpy back(&header, &PanelPageHeader::backClicked);
    QSignalSpy closed(&header, &PanelPageHeader::closeClicked);
    header.resize(440, 50);
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    QTest::mouseClick(header.backButton(), Qt::LeftButton);
    EXPECT_EQ(back.count(), 1);
    QTest::mouseClick(header.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);

    // The options not named here keep their defaults, and the default shows a back button, as the
    // headers above rely on. With it turned off the accessor returns null, so callers have to
    // allow for that.
    PanelPageHeader task(QStringLiteral("On it…"), clock, {.showsBack = false});
    EXPECT_EQ(task.backButton(), nullptr);
}

TEST(PageChrome, ClearAllFooterRunsItsActionFromItsCentredButton)
{
    int cleared = 0;
    // The footer is made without a parent, so the test deletes it at the end. The action holds a
    // reference to the local counter.
    QWidget* footer = PageChrome::clearAllButton(
        [&] { ++cleared; }, PageChrome::tintedActionLabel(5, 0.52, {new QLabel(QStringLiteral("Clear all memory"))}),
        QStringLiteral("Clear all memory"));
    footer->resize(440, 30);
    footer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(footer));
    auto* button = footer->findChild<PlainButton*>();
    ASSERT_NE(button, nullptr);
    // Half of the 440 width is 220. The tolerance absorbs integer rounding: a button 120 wide at x
    // = 160 covers 160 to 279, and its centre comes out as 219.
    EXPECT_NEAR(button->geometry().center().x(), 220, 2);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
    delete footer;
}

TEST(PageChrome, TextFromRecordsIsShownAsItStands)
{
    // Holds a tag, a bare ampersand and a link. A label left on Qt's automatic format would take
    // this for rich text and render it instead of showing the characters.
    const QString markup = QStringLiteral("<b>bold</b> & <a href='x'>link</a>");
    QLabel* label = PageChrome::text(markup, 12, QFont::Normal, 0.75);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EmptyState empty(QStringLiteral("brain"), markup, markup);
    EXPECT_EQ(empty.headline()->textFormat(), Qt::PlainText);
    EXPECT_EQ(empty.hint()->textFormat(), Qt::PlainText);
    QWidget* pair = PageChrome::symbolTitleLabel(QStringLiteral("calendar"), markup);
    EXPECT_EQ(pair->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    delete label;
    delete pair;
}

TEST(CountBadge, ShowsPlainDigitsWhateverTheLocale)
{
    // A default-constructed locale copies the current default, which is restored at the end so
    // that later tests in the process do not run in German.
    const QLocale before;
    // Set before the badge is built. German groups digits with a point, so a badge that formatted
    // by locale would show 12.345.
    QLocale::setDefault(QLocale(QLocale::German));
    CountBadge badge(12345);
    EXPECT_EQ(badge.text(), QStringLiteral("12345"));
    // A later change has to reach both the text and the accessible name, and zero is shown as a
    // digit rather than left blank.
    badge.setCount(0);
    EXPECT_EQ(badge.text(), QStringLiteral("0"));
    EXPECT_EQ(badge.accessibleName(), QStringLiteral("0"));
    QLocale::setDefault(before);
}

// How much of a symbol shows when drawn 24 px square.
int coverage(const QString& name)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined pixels, so without this the count would include leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolIcon::paint(painter, QRectF(0, 0, 24, 24), name, Qt::white, 24);
    painter.end();
    // Any pixel with some alpha counts as one, however faint, so smoothed edges count fully. The
    // result runs from 0 for nothing drawn to 24 × 24 = 576.
    int covered = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            covered += qAlpha(image.pixel(x, y)) > 0;
    return covered;
}

TEST(SymbolTable, EveryNameThePagesUseHasAnIcon)
{
    // Kept by hand: a symbol newly used on a page is covered only once its name is added here.
    const QStringList used = {"app.dashed",
                              "arrow.uturn.left.circle.fill",
                              "backward.fill",
                              "bolt.fill",
                              "brain",
                              "calendar",
                              "checkmark",
                              "checkmark.circle",
                              "checkmark.circle.fill",
                              "chevron.left",
                              "chevron.left.forwardslash.chevron.right",
                              "chevron.right",
                              "doc.on.doc",
                              "doc.text.fill",
                              "envelope.fill",
                              "exclamationmark.shield.fill",
                              "exclamationmark.triangle",
                              "exclamationmark.triangle.fill",
                              "flame.fill",
                              "forward.fill",
                              "gearshape.fill",
                              "globe",
                              "hand.point.up.left.fill",
                              "hand.raised",
                              "house.fill",
                              "keyboard",
                              "line.3.horizontal",
                              "list.bullet",
                              "lock.fill",
                              "macwindow",
                              "macwindow.on.rectangle",
                              "magnifyingglass",
                              "menubar.dock.rectangle",
                              "message.fill",
                              "mic.fill",
                              "music.note",
                              "paintbrush.pointed",
                              "pause.fill",
                              "pencil",
                              "pencil.and.outline",
                              "person.2.fill",
                              "person.circle",
                              "person.circle.fill",
                              "play.fill",
                              "plus",
                              "plus.circle.fill",
                              "power",
                              "puzzlepiece.extension.fill",
                              "record.circle",
                              "rectangle.dashed.badge.record",
                              "rectangle.on.rectangle",
                              "rectangle.portrait.and.arrow.right",
                              "scribble.variable",
                              "sparkles",
                              "sparkles.rectangle.stack",
                              "square.grid.2x2.fill",
                              "stop.circle.fill",
                              "stop.fill",
                              "text.alignleft",
                              "text.bubble",
                              "text.cursor",
                              "trash",
                              "tray.full.fill",
                              "video.fill",
                              "viewfinder",
                              "wand.and.stars",
                              "waveform",
                              "wifi.exclamationmark",
                              "xmark"};
    for (const QString& name : used) {
        // Both checks are needed. An unknown name still draws a visible fallback, so coverage
        // alone would pass, while a known name could still draw next to nothing.
        EXPECT_TRUE(SymbolIcon::isKnown(name)) << name.toStdString();
        EXPECT_GT(coverage(name), 10) << name.toStdString();
    }
}

TEST(SymbolTable, TheWaveformLightsOneBarAtATimeAcrossIt)
{
    // Drawn 32 wide: bar i stands around column 3.4 × i + 1.2 of the symbol's 16.
    constexpr int size = 32;
    // Takes the strongest alpha down one column per bar, so the bars may differ in height. The
    // columns come out as 2, 9, 16, 23 and 30; bar 1, for instance, is (3.4 + 1.2) × 2 = 9.2,
    // rounded to 9.
    const auto strongestBar = [](const QImage& image) {
        std::array<int, 5> alpha{};
        for (int bar = 0; bar < 5; ++bar)
            for (int y = 0; y < size; ++y)
                alpha[bar] = std::max(alpha[bar], qAlpha(image.pixel(qRound((3.4 * bar + 1.2) * 2), y)));
        return alpha;
    };
    // The loops below assume exactly five layers, so the test stops here if that changes. A symbol
    // without separate layers reports 0.
    ASSERT_EQ(SymbolIcon::layerCount(QStringLiteral("waveform")), 5);
    EXPECT_EQ(SymbolIcon::layerCount(QStringLiteral("mic.fill")), 0);
    for (int lit = 0; lit < 5; ++lit) {
        SCOPED_TRACE(lit);
        // A fresh image for each pass, as unlit bars are translucent and would build up over the
        // previous drawing.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SymbolIcon::paint(painter, QRectF(0, 0, size, size), QStringLiteral("waveform"), Qt::white, size, lit);
        painter.end();
        const std::array<int, 5> alpha = strongestBar(image);
        // The lit bar must be fully opaque and the other four at the unlit opacity, within 2 steps
        // for rounding to 8-bit alpha.
        for (int bar = 0; bar < 5; ++bar) {
            if (bar == lit)
                EXPECT_EQ(alpha[bar], 255);
            else
                EXPECT_NEAR(alpha[bar], 255 * SymbolIcon::unlitOpacity, 2) << "bar " << bar;
        }
    }
}

TEST(SymbolTable, UnknownNamesFallBackAndNeverReachAFile)
{
    // The fallback's own coverage is the yardstick for the names below. It must be visible itself,
    // or drawing nothing would count as a match.
    const int fallback = coverage(QStringLiteral("no.such.symbol"));
    EXPECT_GT(fallback, 10);
    // Names that look like resource or file paths are only names: they draw the fallback.
    for (const QString& name :
         {QStringLiteral(":/symbols/user-trash-symbolic.svg"), QStringLiteral("user-trash-symbolic.svg"),
          QStringLiteral("../../../usr/share/icons/Adwaita/scalable/places/user-trash-symbolic.svg"),
          QStringLiteral("")}) {
        EXPECT_FALSE(SymbolIcon::isKnown(name)) << name.toStdString();
        // Compares the number of covered pixels, not the pixels themselves.
        EXPECT_EQ(coverage(name), fallback) << name.toStdString();
    }
}

} // namespace
