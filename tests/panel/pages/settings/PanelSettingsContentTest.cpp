/*
 * Presses the settings page's rows and switches over a fake panel context, then reads back what
 * the fake recorded: stored settings, shown pages, mails and taskbar choices. The looped tests
 * build a new context and page for each case, so no record carries over into the next one. The
 * contact test also goes through process-wide state, the environment that AppConfig takes in, and
 * has to put it back before it ends. The last test judges colours by the pixels a view draws, not
 * by a property.
 */
#include "panel/pages/settings/PanelSettingsContent.h"

#include "../../FakePanelContext.h"
#include "glass/PanelColors.h"
#include "overlay/headsup/KeyboardShortcutHint.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelSwitch.h"
#include "panel/pages/settings/AccountSection.h"
#include "panel/pages/settings/DeleteAccountButton.h"
#include "panel/pages/settings/SettingsSwitchRow.h"
#include "platform/AppConfig.h"
#include "ui/PlainButton.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// Takes in nested labels as well, since findChildren() searches the whole tree below view. Hidden
// labels are included, so a match proves that the text exists, not that it can be seen.
QStringList labelTexts(const QWidget* view)
{
    QStringList texts;
    for (const QLabel* label : view->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST(PanelSettingsContent, EachSwitchShowsAndStoresItsSettingAndOnlyTheTaskbarOneCallsThePresence)
{
    struct Case {
        const char* name;
        // A pointer to the getter instead of a row, because each case builds two pages and asks
        // both for the same row.
        SettingsSwitchRow* (PanelSettingsContent::*row)() const;
        const Setting<bool>& setting;
        // The icon's colour while on.
        QColor accent;
        bool callsPresence;
    };
    // The taskbar row's accent equals the idle colour, so in that case the switch and the stored
    // value tell on from off, not the icon.
    const Case cases[] = {
        {"reply in text", &PanelSettingsContent::typedReplyRow, Settings::typedReplyInText,
         QColor::fromRgbF(0.38f, 0.65f, 1.0f), false},
        {"roast mode", &PanelSettingsContent::roastModeRow, Settings::roastMode, QColor::fromRgbF(1.0f, 0.45f, 0.28f),
         false},
        {"taskbar", &PanelSettingsContent::taskbarRow, Settings::dockIcon, PanelColors::adaptiveTextColor(0.75), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the page, so the page is destroyed first and the context outlives it.
        test::FakePanelContext fakes;
        PanelSettingsContent page{fakes.context()};
        SettingsSwitchRow* row = (page.*c.row)();
        const QColor idle = PanelColors::adaptiveTextColor(0.75);

        EXPECT_FALSE(row->toggle()->isChecked());
        EXPECT_EQ(row->iconColor(), idle);

        // The checks follow without an event loop run here, so the setting, the icon and the
        // presence call must be done by the time click() returns.
        row->toggle()->click();
        EXPECT_TRUE(fakes.settings.value(c.setting));
        EXPECT_EQ(row->iconColor(), c.accent);
        EXPECT_EQ(fakes.taskbarChoices, c.callsPresence ? QList<bool>{true} : QList<bool>{});

        // A change made elsewhere shows at once and calls nothing.
        fakes.settings.setValue(c.setting, false);
        EXPECT_FALSE(row->toggle()->isChecked());
        EXPECT_EQ(row->iconColor(), idle);
        EXPECT_EQ(fakes.taskbarChoices.size(), c.callsPresence ? 1 : 0);

        // A screen reader toggles the switch instead of clicking it: the same choice.
        QAccessible::queryAccessibleInterface(row->toggle())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE(fakes.settings.value(c.setting));
        // For the taskbar case the list grows to {true} with the click, keeps its size of 1
        // through the outside reset to false, and becomes {true, true} here: the reset turned the
        // switch off, so the second press is again a choice of true.
        EXPECT_EQ(fakes.taskbarChoices, c.callsPresence ? QList<bool>({true, true}) : QList<bool>{});

        // The stored value is what the next page shows.
        fakes.settings.setValue(c.setting, true);
        // The first page is still alive on the same context; this one was not there for the
        // earlier changes, so its switch must read the stored value while it is built.
        PanelSettingsContent next{fakes.context()};
        EXPECT_TRUE((next.*c.row)()->toggle()->isChecked());
    }
}

TEST(PanelSettingsContent, RowsLeadWhereTheySayAndTheSettingsPageNeverShowsTheCapabilitiesPageItself)
{
    test::FakePanelContext fakes;
    PanelSettingsContent page{fakes.context()};
    EXPECT_EQ(page.size(), QSize(440, 540));

    page.skillsRow()->click();
    EXPECT_EQ(fakes.shownPages, QList<PanelPageId>{PanelPageId::skills});
    page.capabilitiesRow()->click();
    EXPECT_EQ(fakes.companion.capabilitiesIntros, 1);
    // Capabilities are handed to the companion, so the list of shown pages still holds just the
    // entry from the skills row.
    EXPECT_EQ(fakes.shownPages.size(), 1);
    page.header()->backButton()->click();
    EXPECT_EQ(fakes.shownPages.last(), PanelPageId::home);
}

TEST(PanelSettingsContent, TheContactRowWritesToTheSupportAddressOrSaysThereIsNone)
{
    struct Case {
        const char* address;
        QString subtitle;
        // Empty for a row that leads nowhere; the expected cursor and chevron are derived from it
        // too.
        QStringList mails;
    };
    // One usable address, an empty one, and one with a query part that names a further recipient.
    // The last is refused as a whole: the row reads as if no address were set, instead of dropping
    // the query and mailing the rest.
    for (const Case& c : {
             Case{"help@kolvi.example",
                  QStringLiteral("Goes straight to help@kolvi.example — I read every message"),
                  {QStringLiteral("Kolvi — feedback")}},
             Case{"", QStringLiteral("No support address is set up in this copy of Kolvi"), {}},
             Case{"help@kolvi.example?cc=all@example.com",
                  QStringLiteral("No support address is set up in this copy of Kolvi"),
                  {}},
         }) {
        SCOPED_TRACE(c.address);
        qputenv("KOLVI_SupportEmail", c.address);
        // The order matters: the variable is set, the config takes it in, and then the page is
        // built, so the page sees this case's address.
        AppConfig::takeEnvironment();
        test::FakePanelContext fakes;
        PanelSettingsContent page{fakes.context()};
        EXPECT_TRUE(labelTexts(page.contactRow()).contains(c.subtitle))
            << labelTexts(page.contactRow()).join('|').toStdString();
        page.contactRow()->click();
        EXPECT_EQ(fakes.feedbackMails, c.mails);
        EXPECT_EQ(page.contactRow()->cursor().shape(), c.mails.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Only a row that leads somewhere shows the chevron.
        const QList<InkSymbol*> symbols = page.contactRow()->findChildren<InkSymbol*>();
        // The projection compares each symbol's name, so other symbols in the row do not count.
        EXPECT_EQ(std::ranges::count(symbols, QStringLiteral("chevron.right"), &InkSymbol::name),
                  c.mails.isEmpty() ? 0 : 1);
    }
    // The config takes the environment once more after the variable is gone; otherwise later tests
    // in this process could start from the last case's address.
    qunsetenv("KOLVI_SupportEmail");
    AppConfig::takeEnvironment();
}

TEST(PanelSettingsContent, ShortcutsNameTheChordsTheProgramBindsInTheHintsOrder)
{
    test::FakePanelContext fakes;
    PanelSettingsContent page{fakes.context()};
    const QStringList texts = labelTexts(page.shortcutsSection());
    // The heading, then three texts for each hint. Two hints would give 1 + 2 × 3 = 7 labels; as
    // whole lists are compared, an extra label or a changed order fails.
    QStringList expected{QStringLiteral("SHORTCUTS")};
    for (const KeyboardShortcutHint& hint : keyboardShortcutHints())
        expected << hint.chord << hint.title << hint.detail;
    EXPECT_EQ(texts, expected);
    // The heading is left out by mid(1). In the rest the Mac sign for Control must not turn up, as
    // the chords here spell out Ctrl.
    EXPECT_EQ(expected.mid(1).filter(QStringLiteral("⌃")), QStringList{});
    EXPECT_TRUE(labelTexts(page.typedReplyRow())
                    .contains(QStringLiteral("Type with Super+Ctrl+T and Kolvi writes back instead of speaking")));
    // Every badge fits the longest chord.
    for (const QLabel* label : page.shortcutsSection()->findChildren<QLabel*>()) {
        if (!label->text().contains(QStringLiteral("Ctrl")))
            continue;
        // The text has to fit into the maximum width less 12: a badge limited to 100 may hold a
        // text up to 88 wide.
        EXPECT_GE(label->maximumWidth() - 12, label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
}

// The most opaque colour view draws on nothing.
QColor strongestInk(QWidget* view)
{
    // The image starts fully transparent, so the alpha found later comes from what view draws.
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's background out of the image,
    // where it would otherwise count as ink.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Starts at alpha 0 and gives way only to a higher alpha, so the faint edges of glyphs lose to
    // their solid inside. A view that draws nothing returns this value, and its red of 0 fails the
    // caller's check.
    QColor inked(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > inked.alpha())
                inked = image.pixelColor(x, y);
    return inked;
}

// The page's scroll area must leave the ink its views set alone, and a label inside a button must
// not take the button's black text colour: the delete button's trash and words are light red.
TEST(PanelSettingsContent, ViewsInTheScrollAreaKeepTheirOwnInk)
{
    test::FakePanelContext fakes;
    PanelSettingsContent page{fakes.context()};
    // Showing applies the styles and the layout, so the views have their final colours and sizes
    // before they are rendered.
    page.show();
    DeleteAccountButton* button = page.account()->deleteButton();
    // A child that is not found arrives here as null, and the assertion stops the test before it
    // is used.
    for (QWidget* view : {static_cast<QWidget*>(button->findChild<InkSymbol*>()),
                          static_cast<QWidget*>(button->findChild<QLabel*>())}) {
        ASSERT_NE(view, nullptr);
        SCOPED_TRACE(view->metaObject()->className());
        const QColor inked = strongestInk(view);
        // Red above 200 with green from 61 to 149 is what passes as light red: black text fails on
        // red 0, white on green 255.
        EXPECT_GT(inked.red(), 200);
        EXPECT_GT(inked.green(), 60) << "light red, not the dark plate's";
        EXPECT_LT(inked.green(), 150);
    }
}

} // namespace
