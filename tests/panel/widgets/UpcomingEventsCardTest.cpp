/*
 * Checks the wording of upcoming events against a fixed moment, time zone and locale, then the
 * card that shows them, fed by a loopback server. In the card tests the route is set first,
 * because showing the card sends the first request; the test then waits for the loader's state and
 * reads the card. Later refreshes are set off through the shared appearance, which announces that
 * the panel animates in. Callbacks count the connections opened and the resizes asked for.
 */
#include "panel/widgets/UpcomingDateTile.h"
#include "panel/widgets/UpcomingEventTexts.h"
#include "panel/widgets/YorbUpcomingEventsCard.h"

#include "glass/PanelAppearance.h"
#include "glass/PanelColors.h"
#include "tools/ProxyTestSupport.h"
#include "tools/UpcomingEventBodies.h"
#include "ui/PlainButton.h"

#include <QLabel>
#include <QSignalSpy>

namespace kolvi::test {
namespace {

using Response = LoopbackHttpServer::Response;
const QString listPath = YorbUpcomingEventsLoader::listEventsPath;
const QTimeZone pacific("America/Los_Angeles");
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Without a location the event has none at all, while an empty QString is a location that is
// present but blank. Both occur in the cases, and both must leave no trailing separator.
YorbUpcomingEvent event(std::optional<QString> start, bool allDay = false, std::optional<QString> location = {})
{
    YorbUpcomingEvent e;
    e.summary = QStringLiteral("Standup");
    e.start = std::move(start);
    e.allDay = allDay;
    e.location = std::move(location);
    return e;
}

// Newer locale data puts a narrow no-break space before AM and PM.
QString plainSpaces(QString text)
{
    return text.replace(QChar(0x202F), QLatin1Char(' '));
}

TEST(UpcomingEventTexts, DayTimeAndPlaceInThePinnedTimeZone)
{
    // Thursday 13 March 2025, 10:00 in Los Angeles (daylight time, seven hours behind UTC).
    const UpcomingEventTexts texts(QDateTime(QDate(2025, 3, 13), QTime(10, 0), pacific), pacific, english);
    const std::optional<QString> room = QStringLiteral("Room 4");
    struct Case {
        YorbUpcomingEvent event;
        QString expected;
    };
    // Today gets no day word, tomorrow gets "Tomorrow" and later days their short name. The day is
    // that of the pinned zone: 05:00 UTC on the 14th is 22:00 on the 13th, so it reads as a plain
    // "10:00 PM". A start that can't be read, or that has a time without an offset, is dropped and
    // the place stands alone; "Scheduled" appears when neither is left.
    const QList<Case> cases{
        {event(QStringLiteral("2025-03-14"), true), QStringLiteral("Tomorrow · All day")},
        {event(QStringLiteral("2025-03-13"), true), QStringLiteral("All day")},
        {event(QStringLiteral("2025-03-17"), true, room), QStringLiteral("Mon · All day · Room 4")},
        {event(QStringLiteral("2025-03-13T09:30:00-07:00"), false, room), QStringLiteral("9:30 AM · Room 4")},
        {event(QStringLiteral("2025-03-14T16:30:00.000Z")), QStringLiteral("Tomorrow · 9:30 AM")},
        {event(QStringLiteral("2025-03-14T05:00:00Z")), QStringLiteral("10:00 PM")},
        {event(QStringLiteral("2025-03-17T18:00:00Z")), QStringLiteral("Mon · 11:00 AM")},
        {event(std::nullopt), QStringLiteral("Scheduled")},
        {event(std::nullopt, false, QString()), QStringLiteral("Scheduled")},
        {event(QStringLiteral("next Tuesday"), false, room), QStringLiteral("Room 4")},
        {event(QStringLiteral("2025-03-13T09:30:00"), false, room), QStringLiteral("Room 4")},
        {event(QStringLiteral("2025-02-30")), QStringLiteral("Scheduled")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plainSpaces(texts.eventTimeText(c.event)), c.expected)
            << c.event.start.value_or("none").toStdString();

    // The count includes the event shown, so 5 events give "+4 more" and 1 gives no addition.
    const YorbUpcomingEvent allDay = event(QStringLiteral("2025-03-14"), true);
    EXPECT_EQ(texts.eventSubtitle(allDay, 1), QStringLiteral("Tomorrow · All day"));
    EXPECT_EQ(texts.eventSubtitle(allDay, 5), QStringLiteral("Tomorrow · All day · +4 more"));
    // The tile's month and day are those of the current moment, not of the event, which is on the
    // 14th.
    EXPECT_EQ(texts.monthText(), QStringLiteral("MAR"));
    EXPECT_EQ(texts.dayText(), QStringLiteral("13"));
}

class UpcomingCardTest : public ProxyTest {
protected:
    // The card comes back unshown, so a test can still set its route. The callbacks point into the
    // fixture and the card uses its appearance, so a card must not outlive the test that made it.
    std::unique_ptr<YorbUpcomingEventsCard> makeCard(int maximumVisibleEvents = 2)
    {
        auto card = std::make_unique<YorbUpcomingEventsCard>(
            [this] { return std::make_unique<YorbUpcomingEventsLoader>(baseURL(), authManager, clock); },
            [this] { ++connectionsOpened; }, maximumVisibleEvents, appearance, [this] { ++resizes; }, clock, pacific);
        card->resize(400, 60);
        return card;
    }

    // True as soon as the loader has left the loading state, whatever the outcome, and false after
    // five seconds. After a refresh the tests wait for one named state instead, since the earlier
    // outcome could already satisfy this.
    static bool settled(const YorbUpcomingEventsCard& card)
    {
        return QTest::qWaitFor([&] { return card.loader().state() != YorbUpcomingLoadState::loading; }, 5000);
    }

    int connectionsOpened = 0;
    PanelAppearance appearance;
    int resizes = 0;
};

TEST_F(UpcomingCardTest, ShowsTheNextEventOrWhatStandsInItsPlace)
{
    proxy.route("POST", listPath, Response::json(200, threeEvents));
    auto card = makeCard();
    EXPECT_EQ(card->statusText(), QStringLiteral("Loading your schedule…"));
    EXPECT_TRUE(proxy.requests().isEmpty()) << "nothing is asked before the card is shown";

    card->show();
    ASSERT_TRUE(settled(*card));
    EXPECT_EQ(card->content(), YorbUpcomingEventsCard::Content::event);
    EXPECT_EQ(card->title(), QStringLiteral("Review"));
    // Today is 14 December 2026 on the test clock; the events are all-day on the 15th.
    EXPECT_EQ(card->subtitle(), QStringLiteral("Tomorrow · All day · +2 more"));
    EXPECT_EQ(card->dateTile().month(), QStringLiteral("DEC"));
    EXPECT_EQ(card->dateTile().day(), QStringLiteral("14"));
    EXPECT_GE(resizes, 2) << "each state change asks the panel to fit";

    // A failed refresh shows the failure although the events are kept.
    proxy.route("POST", listPath, Response::json(500, "{}"));
    appearance.announceAnimateIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->loader().state() == YorbUpcomingLoadState::failed; }, 5000));
    EXPECT_EQ(card->statusText(), QStringLiteral("Couldn't load your calendar"));
    // The three events stay in the loader after the failure, yet the status line takes precedence
    // over them.
    EXPECT_EQ(card->loader().events().size(), 3);

    // A successful empty answer does replace the kept events, and with them the failure text.
    proxy.route("POST", listPath, Response::json(200, R"({"events":[]})"));
    appearance.announceAnimateIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->loader().state() == YorbUpcomingLoadState::loaded; }, 5000));
    EXPECT_EQ(card->statusText(), QStringLiteral("Nothing coming up"));
}

TEST_F(UpcomingCardTest, WithoutTheCalendarItOffersToConnectIt)
{
    // Status 409 brings the offer to connect, while the 500 in the test above reads as a failed
    // load. The link takes the place of the status text, which must then be empty.
    proxy.route("POST", listPath, Response::json(409, "{}"));
    auto card = makeCard();
    card->show();
    ASSERT_TRUE(settled(*card));
    EXPECT_EQ(card->content(), YorbUpcomingEventsCard::Content::connectLink);
    EXPECT_TRUE(card->connectLink().isVisible());
    EXPECT_TRUE(card->statusText().isEmpty());
    // Its words are as light as the card's other texts on the dark glass.
    const auto* words = card->connectLink().findChild<QLabel*>();
    ASSERT_TRUE(words);
    EXPECT_EQ(words->palette().color(words->foregroundRole()), PanelColors::white(0.9));
    card->connectLink().click();
    EXPECT_EQ(connectionsOpened, 1);
}

TEST_F(UpcomingCardTest, OpeningThePanelWhileLoadingAsksOnce)
{
    Response slow = Response::json(200, threeEvents);
    // The delay keeps the first request open long enough for the panel's opening to fall inside
    // it.
    slow.delayMs = 300;
    proxy.route("POST", listPath, slow);
    auto card = makeCard(0);
    card->show();
    // Waiting for the loading state first makes sure that the announcement meets a running
    // request. Otherwise the single request counted below could have been sent by either of the
    // two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->loader().state() == YorbUpcomingLoadState::loading; }, 5000));
    appearance.announceAnimateIn();
    ASSERT_TRUE(settled(*card));
    EXPECT_EQ(proxy.requestsTo(listPath).size(), 1);
    // With no event to be shown the loaded events count for nothing.
    EXPECT_EQ(card->statusText(), QStringLiteral("Nothing coming up"));
}

} // namespace
} // namespace kolvi::test
