/*
 * Checks the page where services are connected and disconnected, using a fake integrations object
 * that publishes states and records the calls it receives. A test builds the page, publishes which
 * providers are connected or connecting, and reads each row's tile colour, button and texts.
 * Clicks go the other way, from a row's button to the recorded calls. Most tests never show the
 * page, so the helpers ask whether a widget was hidden and not whether it is visible on screen.
 */
#include "panel/pages/connections/PanelConnectionsContent.h"

#include "panel/FakePanelContext.h"
#include "panel/kit/CapsuleLabel.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageErrorLine.h"
#include "panel/kit/PanelSpinner.h"
#include "panel/pages/connections/ConnectionRow.h"
#include "panel/pages/home/PanelDashboardContent.h"
#include "panel/widgets/YorbUpcomingEventsCard.h"
#include "ui/PlainButton.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

// These are the provider ids in the published state and also the object names by which the rows
// are found.
const QString google = QStringLiteral("google");
const QString github = QStringLiteral("github");

class PanelConnectionsContentTest : public ::testing::Test {
protected:
    // Calling this again replaces the page with a new one on the same fakes, so the recorded calls
    // add up across pages.
    void build() { page = std::make_unique<PanelConnectionsContent>(fakes.context()); }

    ConnectionRow* row(const QString& provider) { return page->findChild<ConnectionRow*>(provider); }
    // What a row shows: its tile's colour and either "Disconnect" or its Connect face, "(off)" when
    // that button takes no clicks.
    std::string look(const QString& provider)
    {
        ConnectionRow* shown = row(provider);
        const bool green =
            shown->findChild<InkSymbol*>()->palette().color(QPalette::WindowText) == ConnectionRow::green();
        QString button;
        // isHidden() reports an explicit hide. isVisible() would be false for every widget here as
        // long as the page itself has not been shown.
        if (!shown->disconnectButton()->isHidden()) {
            button = QStringLiteral("Disconnect");
        } else {
            // The button holds a capsule for each of its texts and hides those not in use, so the
            // text comes from the one that is not hidden.
            for (const CapsuleLabel* face : shown->connectButton()->findChildren<CapsuleLabel*>()) {
                if (!face->isHidden())
                    button = face->text();
            }
            if (!shown->connectButton()->isEnabled())
                button += QStringLiteral(" (off)");
        }
        // While google is connecting, for example, its tile is not green, the Connecting… face is
        // showing and the button is disabled, which gives "blue Connecting… (off)".
        return ((green ? QStringLiteral("green ") : QStringLiteral("blue ")) + button).toStdString();
    }
    // Collects the row's texts in order, the title included. Texts inside a capsule belong to a
    // button or badge and are left out, as are labels that are hidden or sit in a hidden parent.
    QStringList secondLines(const QString& provider)
    {
        QStringList lines;
        for (const QLabel* label : row(provider)->findChildren<QLabel*>()) {
            if (!label->isHidden() && !label->parentWidget()->isHidden()
                && !qobject_cast<CapsuleLabel*>(label->parentWidget()))
                lines << label->text();
        }
        return lines;
    }

    // Declared before page so that it is destroyed after it; the page uses this context.
    test::FakePanelContext fakes;
    std::unique_ptr<PanelConnectionsContent> page;
};

// All cases are published to the same page in turn, so each one also checks that nothing of the
// state before it lingers.
TEST_F(PanelConnectionsContentTest, EachRowFollowsTheConnections)
{
    build();
    struct Case {
        const char* name;
        QSet<QString> connected;
        std::optional<QString> connecting;
        const char* googleLook;
        const char* githubLook;
    };
    const Case cases[] = {
        {"none", {}, std::nullopt, "blue Connect", "blue Connect"},
        // Only one connection waits for the browser at a time: the other Connect is off meanwhile.
        {"connecting the calendar", {}, google, "blue Connecting… (off)", "blue Connect (off)"},
        {"calendar connected", {google}, std::nullopt, "green Disconnect", "blue Connect"},
        {"both connected", {google, github}, std::nullopt, "green Disconnect", "green Disconnect"},
        {"connected while still connecting", {github}, github, "blue Connect (off)", "green Disconnect"},
    };
    for (const Case& state : cases) {
        fakes.integrations.publish(state.connected, state.connecting);
        EXPECT_EQ(look(google), state.googleLook) << state.name;
        EXPECT_EQ(look(github), state.githubLook) << state.name;
    }
    // The last case leaves only github connected, so one row shows its description and the other
    // shows "Connected" in its place.
    EXPECT_EQ(secondLines(google), QStringList({"Google Calendar", "Read your schedule and create events"}));
    EXPECT_EQ(secondLines(github), QStringList({"GitHub", "Connected"}));
}

TEST_F(PanelConnectionsContentTest, EveryRowStaysInsideThePageWhateverItsButtonSays)
{
    build();
    page->show();
    // Geometry is only meaningful once the window is on screen and its layouts have run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // Leaves out 16 pixels on the left and right; a button reaching into either margin counts as
    // outside.
    const QRect column = page->rect().adjusted(16, 0, -16, 0);
    // The button's text changes while connecting, so the row is measured with both texts.
    for (const std::optional<QString>& connecting : {std::optional<QString>(), std::optional(google)}) {
        fakes.integrations.publish({}, connecting);
        QApplication::processEvents();
        for (ConnectionRow* row : page->findChildren<ConnectionRow*>()) {
            const QRect button(row->connectButton()->mapTo(page.get(), QPoint(0, 0)), row->connectButton()->size());
            EXPECT_TRUE(column.contains(button))
                << row->objectName().toStdString() << " connecting " << connecting.value_or("nothing").toStdString();
            // Its text makes room rather than being cut.
            for (const QLabel* label : row->findChildren<QLabel*>()) {
                // Hidden labels are not laid out, so their sizes say nothing.
                if (!label->isVisibleTo(page.get()))
                    continue;
                // A wrapped label is cut when it is too low for the lines its width produces, a
                // single-line label when it is narrower than its text. Each kind is checked in the
                // direction where it can fail.
                if (label->wordWrap()) {
                    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
                } else {
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                }
            }
        }
    }
}

TEST_F(PanelConnectionsContentTest, TheComingServicesNeverReact)
{
    build();
    QStringList badges;
    for (QWidget* soon : page->findChildren<QWidget*>(QStringLiteral("comingSoonRow"))) {
        EXPECT_TRUE(soon->findChildren<QAbstractButton*>().isEmpty());
        EXPECT_EQ(soon->cursor().shape(), Qt::ArrowCursor);
        badges << soon->findChild<CapsuleLabel*>()->text();
    }
    // Comparing the whole list also fixes the number of rows, so the loop above cannot pass by
    // finding none.
    EXPECT_EQ(badges, QStringList({"Soon", "Soon", "Soon"}));
}

TEST_F(PanelConnectionsContentTest, ConnectAndDisconnectUseTheServicesRoutes)
{
    build();
    row(google)->connectButton()->click();
    row(github)->connectButton()->click();
    // This provider has no row on the page. The exact list below shows that asking for it starts
    // nothing.
    page->connectProvider(QStringLiteral("gmail"));
    // Both the order and the route of each request are compared.
    EXPECT_EQ(fakes.integrations.connects,
              (QList<QPair<QString, QString>>{{google, QStringLiteral("/oauth/google/start")},
                                              {github, QStringLiteral("/oauth/github/start")}}));

    // The row offers Disconnect only once its provider is published as connected.
    fakes.integrations.publish({github});
    row(github)->disconnectButton()->click();
    EXPECT_EQ(fakes.integrations.disconnects, QStringList{github}) << "at once, without asking";
    EXPECT_EQ(row(github)->disconnectButton()->accessibleName(), "Disconnect GitHub");
    EXPECT_EQ(row(google)->connectButton()->accessibleName(), "Connect Google Calendar");
    // The button's text takes the capsule's colour, not the desktop theme's button text colour.
    const QLabel* connectText = row(google)->connectButton()->findChild<CapsuleLabel*>()->label();
    EXPECT_EQ(connectText->palette().color(connectText->foregroundRole()), QColor(Qt::white));
}

TEST_F(PanelConnectionsContentTest, EveryShowingRefreshesOnce)
{
    build();
    // Building the page is what asks for the refresh; it has not been shown or clicked yet.
    EXPECT_EQ(fakes.integrations.refreshes, 1);
    // A refresh that starts and then ends with new data. If the page answered news with another
    // refresh, the two would feed each other without end.
    fakes.integrations.publish({google}, std::nullopt, std::nullopt, true);
    fakes.integrations.publish({google});
    EXPECT_EQ(fakes.integrations.refreshes, 1) << "news from the connections asks for no more";
    build();
    EXPECT_EQ(fakes.integrations.refreshes, 2);
}

TEST_F(PanelConnectionsContentTest, TheHeaderSpinsWhileRefreshingAndTheErrorLineFollows)
{
    build();
    auto* spinner = page->findChild<PanelSpinner*>();
    auto* error = page->findChild<PageErrorLine*>();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_TRUE(error->isHidden());

    const QString refused = QStringLiteral("Couldn't start the connection. Please try again.");
    // The third argument is the error message and the fourth says that a refresh is running, so
    // the error line and the spinner appear together.
    fakes.integrations.publish({}, std::nullopt, refused, true);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->message(), refused);
    EXPECT_EQ(error->findChild<QLabel*>()->textFormat(), Qt::PlainText);

    // The arguments left out fall back to no error and no refresh, which must hide both again even
    // though a connection is now under way.
    fakes.integrations.publish({}, google);
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_TRUE(error->isHidden()) << "the next attempt clears it";
}

TEST_F(PanelConnectionsContentTest, BackLeadsHome)
{
    build();
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Back to Home"))
            button->click();
    }
    // The button is found by its accessible name, and a list with exactly one entry shows that a
    // single press led home once.
    EXPECT_EQ(fakes.shownPages, QList<PanelPageId>{PanelPageId::home});
}

TEST_F(PanelConnectionsContentTest, TheHomePagesCalendarLinkLeadsHere)
{
    // The home page is built on the same fakes, so its navigation and any connection it started
    // would be recorded here. The fixture's own page is not needed and stays null.
    PanelDashboardContent home(fakes.context());
    auto* card = home.findChild<YorbUpcomingEventsCard*>();
    ASSERT_NE(card, nullptr);
    card->findChild<PlainButton*>()->click();
    EXPECT_EQ(fakes.shownPages, QList<PanelPageId>{PanelPageId::connections});
    EXPECT_TRUE(fakes.integrations.connects.isEmpty()) << "connecting starts on this page, not on the home page";
}

} // namespace
