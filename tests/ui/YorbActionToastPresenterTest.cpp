/*
 * Drives the toast presenter through its timed life on a fake clock, and checks the chip's text
 * and place. A show sets the current toast and brings up the panel; after 4 s isPresented turns
 * false, and 300 ms later the panel is hidden while the toast stays in the state. The fixture
 * counts chimes and entrances, which tells a toast replaced in place from one that enters anew.
 * Date formatting and placement are checked through functions that take locale, zone, screen and
 * covered region as arguments, so those cases need no running presenter.
 */
#include "ui/YorbActionToastPresenter.h"
#include "support/FakeClock.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

class ToastTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    int chimes = 0;
    // Declared after clock and chimes because it is built on the first and its callback writes to
    // the second.
    YorbActionToastPresenter presenter{clock, [this] { ++chimes; }};
    int entrances = 0;

    void SetUp() override
    {
        // The signal reports changes in both directions, so only a change to presented is counted
        // as an entrance.
        QObject::connect(&presenter.state(), &YorbActionToastState::isPresentedChanged, &presenter, [this] {
            if (presenter.state().isPresented())
                ++entrances;
        });
    }
    bool panelVisible() const { return presenter.panel() && presenter.panel()->isVisible(); }
};

TEST_F(ToastTest, ASecondShowReplacesTheChipInPlaceAndRestartsTheCount)
{
    presenter.show(QStringLiteral("brain"), QStringLiteral("Saved"), QStringLiteral("first"));
    // A zero advance runs what is due at once; the entrance is checked only after it.
    clock.advance(0ms);
    EXPECT_TRUE(presenter.state().isPresented());
    const QUuid firstId = presenter.state().current()->id;

    clock.advance(1000ms);
    presenter.show(QStringLiteral("brain"), QStringLiteral("Saved"), QStringLiteral("first"));
    clock.advance(0ms);
    EXPECT_NE(presenter.state().current()->id, firstId); // a repeated text is still a new toast
    // The second show came while isPresented was still true, so it chimes again without entering
    // again.
    EXPECT_EQ(entrances, 1);
    EXPECT_EQ(chimes, 2);

    // Had the first show's 4 s count survived, the toast would be gone here; only 3.5 s of the
    // second count have passed.
    clock.advance(3500ms); // 4.5 s after the first show
    EXPECT_TRUE(presenter.state().isPresented());
    clock.advance(500ms); // 4.0 s after the second
    EXPECT_FALSE(presenter.state().isPresented());
    EXPECT_TRUE(panelVisible());
    clock.advance(300ms);
    EXPECT_FALSE(panelVisible());
    EXPECT_TRUE(presenter.state().current().has_value()); // kept, drawn invisible
}

TEST_F(ToastTest, AShowDuringTheFadeIsNotOrderedOutWithIt)
{
    presenter.show(QStringLiteral("scope"), QStringLiteral("Focused"), QString());
    clock.advance(4000ms); // fade begins
    ASSERT_FALSE(presenter.state().isPresented());
    clock.advance(100ms);
    presenter.show(QStringLiteral("music.note"), QStringLiteral("Playing"), QStringLiteral("Song"));
    clock.advance(0ms);
    EXPECT_EQ(entrances, 2); // enters again
    // The first fade began at 4000 ms and would hide the panel at 4300. The new show came at 4100
    // and the clock now reads 5100, so a leftover hide would already have struck, while the new
    // toast still has 3 s to go.
    clock.advance(1000ms); // well past the old order-out
    EXPECT_TRUE(panelVisible());
    EXPECT_TRUE(presenter.state().isPresented());
    EXPECT_EQ(presenter.state().current()->title, QStringLiteral("Playing"));
}

TEST_F(ToastTest, HangsUnderTheTopOfTheMainScreen)
{
    presenter.show(QStringLiteral("calendar"), QStringLiteral("t"), QStringLiteral("s"));
    const QRect frame = presenter.panel()->geometry();
    EXPECT_EQ(frame.size(), QSize(440, 128));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // QRect::center() rounds down for an even width: a chip from 420 to 859 has its centre at 639,
    // and the + 1 gives 640, half of 1280.
    EXPECT_EQ(frame.center().x() + 1, screen->geometry().x() + screen->geometry().width() / 2);
    EXPECT_EQ(frame.top(), screen->availableGeometry().top() + 4);
}

TEST(ToastDates, CalendarSubtitleFormatsTheStartInTheUsersZone)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone oneHourEast(3600);
    struct Case {
        std::optional<QString> date;
        QString expected;
    };
    // With the zone one hour east, 15:30Z reads 4:30 PM, while 15:30+01:00 is already local and
    // stays 3:30 PM. A bare date counts as midnight in the user's zone; midnight UTC would read
    // 1:00 AM.
    const Case cases[] = {
        {std::nullopt, QString()},
        {QStringLiteral("2025-03-14T15:30:00Z"), QStringLiteral("Fri, Mar 14 · 4:30 PM")},
        {QStringLiteral("2025-03-14T15:30:00.250Z"), QStringLiteral("Fri, Mar 14 · 4:30 PM")},
        {QStringLiteral("2025-03-14T15:30:00+01:00"), QStringLiteral("Fri, Mar 14 · 3:30 PM")},
        {QStringLiteral("2025-03-14"), QStringLiteral("Fri, Mar 14 · 12:00 AM")},
        {QStringLiteral("2025-03-14T15:30:00"), QString()}, // no zone
        {QStringLiteral("next friday"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YorbActionToastPresenter::formattedEventDate(c.date, english, oneHourEast), c.expected)
            << c.date.value_or(QStringLiteral("<none>")).toStdString();
}

TEST_F(ToastTest, CalendarToastWithoutADateShowsTheTitleAlone)
{
    // "soon" cannot be read as a date, so the subtitle is the event's title with nothing added,
    // and the toast is still shown.
    presenter.showCalendarEventAdded(QStringLiteral("Dentist"), QStringLiteral("soon"));
    EXPECT_EQ(presenter.state().current()->iconSystemName, QStringLiteral("calendar"));
    EXPECT_EQ(presenter.state().current()->title, QStringLiteral("Added to your calendar"));
    EXPECT_EQ(presenter.state().current()->subtitle, QStringLiteral("Dentist"));
}

} // namespace

TEST(ToastPlacement, TheChipKeepsOffTheBarsAndTheOpenPanel)
{
    using Screen = FloatingPlacement::Screen;
    // A 1280 by 1024 monitor, bare or under a desktop bar 32 high; the open panel at its top right.
    const Screen bare{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}};
    const Screen underBar{{0, 0, 1280, 1024}, {0, 32, 1280, 992}};
    // Uncovered, the chip is centred at (1280 - 440) / 2 = 420 and sits 4 below the work area's
    // top, so 4 or 36. There it would reach x 859, over a panel starting at 608, so it moves left
    // to 608 - 8 - 440 = 160 and keeps its height on the screen.
    const struct {
        const char* name;
        Screen screen;
        QRegion covered;
        QRect chip;
    } cases[] = {
        {"panel closed", bare, {}, {420, 4, 440, 128}},
        {"under a top bar", underBar, {}, {420, 36, 440, 128}},
        // Beside the panel, 8 away from it, rather than over its corner.
        {"panel open", bare, QRegion(608, 2, 664, 620), {160, 4, 440, 128}},
        {"under a top bar, panel open", underBar, QRegion(608, 34, 664, 620), {160, 36, 440, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YorbActionToastPresenter::frameOn(c.screen, c.covered), c.chip);
    }
}
