/*
 * Exercises the home dashboard as a whole, with a fake panel context standing in for the app
 * around it. The usual path is to set the fakes, build the dashboard from their context, then
 * click its widgets or change a fake and read the result from the widgets or from the fakes'
 * counters. Delays and animation steps run on the fakes' clock. Sign-out and the mascot's frame
 * arrive through the event loop instead, so those tests wait for them. Fake state that is assigned
 * directly is set before the dashboard is built or before an announcement that makes it read
 * again.
 */
#include "glass/PanelAppearance.h"
#include "glass/PanelColors.h"
#include "overlay/headsup/YorbMascotView.h"
#include "panel/FakePanelContext.h"
#include "panel/PanelPointerTracker.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageErrorLine.h"
#include "panel/pages/home/AccountRow.h"
#include "panel/pages/home/AskBar.h"
#include "panel/pages/home/PanelDashboardContent.h"
#include "panel/pages/home/PointerColorSwatch.h"
#include "panel/pages/home/StatusDot.h"
#include "platform/AppConfig.h"
#include "ui/ElidedLabel.h"
#include "ui/PlainButton.h"
#include "ui/YorbPalette.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace kolvi::test {
namespace {

class PanelDashboardTest : public ::testing::Test {
protected:
    // Built on demand rather than in SetUp, so a test can prepare the fakes first or build a
    // second dashboard under other conditions.
    std::unique_ptr<PanelDashboardContent> makeDashboard()
    {
        return std::make_unique<PanelDashboardContent>(fakes.context());
    }

    // As a fixture member this outlives the dashboards held in test bodies, which use its context.
    FakePanelContext fakes;
};

TEST_F(PanelDashboardTest, TheAskBarFollowsTheVoiceStateAndATapStartsStopsOrWaits)
{
    fakes.home.color = YorbCursorColor::green;
    auto dashboard = makeDashboard();
    AskBar& bar = *dashboard->askBar();
    const QColor green = YorbCursorColor(YorbCursorColor::green).color();

    struct Case {
        CompanionVoiceState state;
        // What a tap does: +1 start, -1 stop, 0 nothing.
        int tap;
        QString symbol;
        QString prompt;
        qreal promptOpacity;
        QColor border;
        qreal borderWidth;
    };
    // QColor compares alpha as well, so a border of the right hue but another opacity fails.
    QColor stopBorder = AskBar::stopColor;
    stopBorder.setAlphaF(0.6f);
    QColor accentBorder = green;
    accentBorder.setAlphaF(0.3f);
    const Case cases[] = {
        {CompanionVoiceState::idle, +1, "mic.fill", "Ask Kolvi anything…", 0.52, accentBorder, 1.0},
        {CompanionVoiceState::listening, -1, "stop.fill", "Listening…", 1.0, stopBorder, 1.2},
        {CompanionVoiceState::processing, 0, "waveform", "Thinking…", 1.0, accentBorder, 1.0},
        {CompanionVoiceState::responding, 0, "waveform", "Thinking…", 1.0, accentBorder, 1.0},
        // A guided step waits for the user's words: the bar records them.
        {CompanionVoiceState::awaitingUserStep, +1, "mic.fill", "Ask Kolvi anything…", 0.52, accentBorder, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(voiceStateName(c.state).toStdString());
        fakes.home.setVoiceState(c.state);
        EXPECT_EQ(bar.look().symbol, c.symbol);
        EXPECT_EQ(bar.prompt(), c.prompt);
        EXPECT_EQ(bar.look().promptOpacity, c.promptOpacity);
        EXPECT_EQ(bar.borderColor(), c.border);
        EXPECT_EQ(bar.borderWidth(), c.borderWidth);
        EXPECT_EQ(bar.symbolColor(), c.state == CompanionVoiceState::listening ? AskBar::stopColor : green);

        // The counters run on through the cases, so the difference is what counts: by the
        // processing case one start and one stop are already recorded, and a tap there must add to
        // neither.
        const int starts = fakes.home.dictationStarts;
        const int stops = fakes.home.dictationStops;
        QTest::mouseClick(&bar, Qt::LeftButton);
        EXPECT_EQ(fakes.home.dictationStarts - starts, c.tap > 0 ? 1 : 0);
        EXPECT_EQ(fakes.home.dictationStops - stops, c.tap < 0 ? 1 : 0);
    }

    // The last case left the bar awaiting a step. Idle is a state where the symbol wears the
    // pointer colour; while listening it would keep the stop colour and the change would not show.
    fakes.home.setVoiceState(CompanionVoiceState::idle);
    fakes.home.setCursorColor(YorbCursorColor::red);
    EXPECT_EQ(bar.symbolColor(), YorbCursorColor(YorbCursorColor::red).color())
        << "another pointer colour recolours the bar at once";
}

// Qt's warnings while it lives: a view that fails to paint says so only there.
class QtWarnings {
public:
    // qInstallMessageHandler hands back the handler it replaces, and the destructor puts that one
    // back, so the recording ends with the scope even when an assertion leaves the test early.
    QtWarnings() { previous = qInstallMessageHandler(&QtWarnings::record); }
    ~QtWarnings() { qInstallMessageHandler(previous); }
    // Static because the message handler is a plain function with no object to write to. The list
    // therefore outlives an instance and has to be cleared by whoever reads it.
    static inline QStringList seen;

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Debug and info messages are dropped; warnings and anything graver are kept.
        if (type != QtDebugMsg && type != QtInfoMsg)
            seen.append(message);
    }
    QtMessageHandler previous = nullptr;
};

TEST_F(PanelDashboardTest, TheAskBarDrawsItsPulsingSymbolInEveryState)
{
    auto dashboard = makeDashboard();
    dashboard->resize(dashboard->sizeHint());
    dashboard->show();
    AskBar& bar = *dashboard->askBar();
    const auto* symbol = bar.findChild<InkSymbol*>();
    ASSERT_NE(symbol, nullptr);
    // Recording begins after the dashboard is shown, so messages from building it are not held
    // against the drawing.
    QtWarnings warnings;
    for (CompanionVoiceState state : {CompanionVoiceState::idle, CompanionVoiceState::listening,
                                      CompanionVoiceState::processing, CompanionVoiceState::responding}) {
        SCOPED_TRACE(voiceStateName(state).toStdString());
        fakes.home.setVoiceState(state);
        // Cleared after the state change, which leaves just the messages of the grab below.
        QtWarnings::seen.clear();
        // Drawn as the window draws it: the bar through its hover effect.
        const QImage drawn = dashboard->grab().toImage();
        EXPECT_TRUE(QtWarnings::seen.isEmpty()) << QtWarnings::seen.join('\n').toStdString();
        // The symbol's own colour shows where it stands.
        const QRect place(symbol->mapTo(dashboard.get(), QPoint()), symbol->size());
        const QColor ink = bar.symbolColor();
        int inked = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // inclusive comparisons.
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // A pixel counts as ink when its three channel differences add up to less than 90:
                // 30 + 30 + 29 counts, 30 + 30 + 30 does not. The slack admits blended pixels that
                // are close to the ink.
                inked +=
                    qAbs(pixel.red() - ink.red()) + qAbs(pixel.green() - ink.green()) + qAbs(pixel.blue() - ink.blue())
                    < 90;
            }
        EXPECT_GT(inked, 10);
    }
}

TEST_F(PanelDashboardTest, ThinkingLightsTheWaveformBarByBarWhereListeningPulsesAndIdleRests)
{
    auto dashboard = makeDashboard();
    const auto* symbol = dashboard->askBar()->findChild<InkSymbol*>();
    ASSERT_NE(symbol, nullptr);
    // The time one bar stays lit; the expected sequence below depends on it.
    const auto step = std::chrono::milliseconds(180);
    for (CompanionVoiceState state : {CompanionVoiceState::processing, CompanionVoiceState::responding}) {
        SCOPED_TRACE(voiceStateName(state).toStdString());
        fakes.home.setVoiceState(state);
        QList<std::optional<int>> lit;
        // Each round reads before it advances, so the first value is the bar lit on entering the
        // state, at 0 ms. The sixth is read after five steps, 900 ms, when the light has passed
        // bars 0 to 4 and begins again at 0.
        for (int i = 0; i < 6; ++i) {
            lit.append(symbol->litLayer());
            fakes.clock.advance(step);
        }
        EXPECT_EQ(lit, (QList<std::optional<int>>{0, 1, 2, 3, 4, 0}));
        EXPECT_EQ(symbol->opacity(), 1) << "the symbol itself does not pulse";
        // Going back to idle between the two states also makes the second one start again from bar
        // 0.
        fakes.home.setVoiceState(CompanionVoiceState::idle);
        EXPECT_EQ(symbol->litLayer(), std::nullopt) << "at rest it is drawn whole";
    }
    fakes.home.setVoiceState(CompanionVoiceState::listening);
    // Some time has to pass, so that a wave running by mistake would have a bar lit.
    fakes.clock.advance(step);
    EXPECT_EQ(symbol->litLayer(), std::nullopt);
}

TEST_F(PanelDashboardTest, TheStatusDotIsGreyWithoutTheOverlayElseColouredByTheVoiceState)
{
    // One dashboard goes through the whole table, so the dot has to follow changes and not merely
    // start out right.
    auto dashboard = makeDashboard();
    struct Case {
        bool overlay;
        CompanionVoiceState state;
        QColor color;
    };
    const QColor grey = PanelColors::adaptiveTextColor(0.52);
    const Case cases[] = {
        {false, CompanionVoiceState::idle, grey},
        {false, CompanionVoiceState::listening, grey},
        {false, CompanionVoiceState::awaitingUserStep, grey},
        {true, CompanionVoiceState::idle, YorbPalette::mint()},
        {true, CompanionVoiceState::listening, YorbPalette::skyBlue()},
        {true, CompanionVoiceState::processing, YorbPalette::skyBlue()},
        {true, CompanionVoiceState::responding, YorbPalette::skyBlue()},
        {true, CompanionVoiceState::awaitingUserStep, YorbPalette::amber()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(voiceStateName(c.state).toStdString() + (c.overlay ? " with the overlay" : " without it"));
        // The two setters run one after the other and may pass through a mixed state. Going from
        // the third case to the fourth, the overlay appears while the state still awaits a step,
        // which would be amber, before idle makes it mint; the check comes after both.
        fakes.home.setOverlayVisible(c.overlay);
        fakes.home.setVoiceState(c.state);
        EXPECT_EQ(dashboard->statusDot()->color(), c.color);
    }
}

TEST_F(PanelDashboardTest, TheResumeCardClosesThePanelAndAsksToPickUpAMomentLaterEvenIfThePageIsGone)
{
    auto dashboard = makeDashboard();
    EXPECT_EQ(dashboard->resumeCard(), nullptr) << "nothing to resume, no card";

    // Assigned after the dashboard was built, so the reveal announced next is what brings the card
    // in.
    fakes.home.resumableSummary = QStringLiteral("Drafting the quarterly report");
    fakes.appearance.announceAnimateIn();
    ASSERT_NE(dashboard->resumeCard(), nullptr) << "every reveal reads the last activity again";
    EXPECT_EQ(dashboard->resumeCard()->summaryLabel()->fullText(), QStringLiteral("Drafting the quarterly report"));

    QTest::mouseClick(dashboard->resumeCard(), Qt::LeftButton);
    EXPECT_EQ(fakes.dismissals, 1);
    // The page is destroyed while its request is still pending, so the delayed part must not rely
    // on the page or its widgets.
    dashboard.reset();
    // The delay is 300 ms: nothing at 299, the request at 300, and no second one during the
    // following second.
    fakes.clock.advance(299ms);
    EXPECT_TRUE(fakes.home.transcripts.isEmpty());
    fakes.clock.advance(1ms);
    EXPECT_EQ(fakes.home.transcripts, QStringList{QStringLiteral("let's pick up where we left off")});
    fakes.clock.advance(1s);
    EXPECT_EQ(fakes.home.transcripts.size(), 1);

    // Cleared first so that the new dashboard starts without a card and the reveal has one to add.
    fakes.home.resumableSummary.reset();
    dashboard = makeDashboard();
    fakes.home.resumableSummary = QStringLiteral("Sorting the photos");
    dashboard->show();
    // Counted after show(), so resize requests made while showing do not blur the one expected
    // from the card.
    const int resizes = fakes.resizes;
    fakes.appearance.announceAnimateIn();
    EXPECT_EQ(fakes.resizes, resizes + 1) << "a card that comes makes the panel fit again";
}

TEST_F(PanelDashboardTest, ALongSummaryStaysOnOneLineCutAtItsEnd)
{
    fakes.home.resumableSummary = QString(300, QLatin1Char('x')) + QStringLiteral(" the end");
    auto dashboard = makeDashboard();
    dashboard->show();
    // Lets pending layout work finish, so the label has its real width before its text is read.
    QApplication::processEvents();
    ElidedLabel* summary = dashboard->resumeCard()->summaryLabel();
    // The ellipsis at the end and the kept beginning together show that the text is cut on the
    // right, not in the middle.
    EXPECT_TRUE(summary->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("xxx")));
    EXPECT_EQ(summary->height(), QFontMetrics(summary->font()).height());
}

TEST_F(PanelDashboardTest, TheSwatchesShowAndChooseThePointerColourAndThePowerButtonQuits)
{
    fakes.home.color = YorbCursorColor::yellow;
    auto dashboard = makeDashboard();
    QStringList order;
    for (PointerColorSwatch* swatch : dashboard->swatches()) {
        order.append(swatch->pointerColor().rawValue());
        EXPECT_EQ(swatch->isSelected(), swatch->pointerColor() == YorbCursorColor::yellow);
    }
    // The clicks below go by index and rely on this order: 1 is red, 2 is yellow.
    EXPECT_EQ(order, QStringList({"blue", "red", "yellow", "green"}));

    QTest::mouseClick(dashboard->swatches().at(1), Qt::LeftButton);
    // The click must reach the shared pointer colour, and the selection must then move from yellow
    // to red without a rebuild.
    EXPECT_EQ(fakes.home.color, YorbCursorColor::red);
    EXPECT_TRUE(dashboard->swatches().at(1)->isSelected());
    EXPECT_FALSE(dashboard->swatches().at(2)->isSelected());

    QTest::mouseClick(dashboard->powerButton(), Qt::LeftButton);
    EXPECT_EQ(fakes.home.quits, 1);
}

TEST_F(PanelDashboardTest, TheHeaderOpensSettingsAndClosesThePanelAndShowsNoProductName)
{
    auto dashboard = makeDashboard();
    QTest::mouseClick(dashboard->findChild<PlainButton*>(QStringLiteral("settingsButton")), Qt::LeftButton);
    EXPECT_EQ(fakes.shownPages, QList<PanelPageId>{PanelPageId::settings});
    QTest::mouseClick(dashboard->findChild<PlainButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_EQ(fakes.dismissals, 1);
    // The search goes through nested widgets too. It compares whole texts, so a longer sentence
    // containing the name would pass.
    for (const QLabel* label : dashboard->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("Kolvi"));
}

TEST_F(PanelDashboardTest, TheAccountRowKeepsBothEndsOfALongAddress)
{
    const QString address = QStringLiteral("someone.with.a.rather.long.name@a-very-long-company-domain.example.com");
    fakes.client.report(AuthChangeEvent::signedIn, FakeBackendAuthClient::sessionFor(address));
    auto dashboard = makeDashboard();
    dashboard->resize(PanelPage::columnWidth, 600);
    dashboard->show();
    auto* row = dashboard->findChild<AccountRow*>();
    ASSERT_NE(row, nullptr);
    // Narrows the label until the address cannot fit. The dashboard is shown beforehand because Qt
    // holds back the resize events of hidden widgets.
    row->emailLabel()->resize(120, row->emailLabel()->height());
    const QString shown = row->emailLabel()->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("some")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".com")));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST_F(PanelDashboardTest, ASignOutThatFailsSaysWhyUnderTheAccount)
{
    fakes.client.report(AuthChangeEvent::signedIn,
                        FakeBackendAuthClient::sessionFor(QStringLiteral("ada@example.com")));
    // The failure has to be in place before the click, since the sign-out takes its result from
    // the fake client.
    fakes.client.signOutFailure = authError(QStringLiteral("Couldn't connect to the server."));
    auto dashboard = makeDashboard();
    auto* row = dashboard->findChild<AccountRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->errorLine()->isHidden());
    const int resizesBefore = fakes.resizes;
    QTest::mouseClick(row->signOutButton(), Qt::LeftButton);
    // Signing out finishes later through the event loop, so the test waits for the line to appear,
    // for at most 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->errorLine()->isHidden(); }, 5000));
    EXPECT_EQ(row->errorLine()->message(), QStringLiteral("Couldn't connect to the server."));
    EXPECT_GT(fakes.resizes, resizesBefore) << "the panel makes room for the line";
}

TEST_F(PanelDashboardTest, WithoutAProxyAddressTheAskBarSaysWhatIsMissingAndWhereToSetIt)
{
    QDir().mkpath(QFileInfo(AppConfig::filePath()).path());
    // WriteOnly truncates, so each call replaces the whole configuration. The file is closed when
    // the lambda returns, before a dashboard is built. A failed ASSERT in here leaves the lambda,
    // not the test.
    const auto configure = [](const QByteArray& text) {
        QFile file(AppConfig::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Removes the file however the test ends, so later tests in the process do not find this
    // configuration.
    const auto removing = qScopeGuard([] { QFile::remove(AppConfig::filePath()); });
    configure("BackendProjectURL=https://auth.example\nBackendAnonKey=public\n");
    auto dashboard = makeDashboard();
    const PageErrorLine& line = *dashboard->notConfiguredLine();
    EXPECT_FALSE(line.isHidden());
    EXPECT_EQ(line.message(), AppConfig::missingMessage(AppConfig::ProxyBaseURL));
    EXPECT_TRUE(line.message().contains(AppConfig::filePath()));

    configure("ProxyBaseURL=https://proxy.example\n");
    // The assignment deletes the old dashboard and with it the widget that line refers to, so the
    // next check asks the new one.
    dashboard = makeDashboard();
    EXPECT_TRUE(dashboard->notConfiguredLine()->isHidden());
}

TEST_F(PanelDashboardTest, TheMascotLooksTowardThePointerOnceItsFrameIsReported)
{
    QWidget row;
    PanelPointerTracker tracker(&row);
    PanelContext context = fakes.context();
    context.pointer = &tracker;
    auto* dashboard = new PanelDashboardContent(context, &row);
    // Moves the page away from the row's origin; at 0 the row's and the page's coordinates would
    // agree and a mix-up would go unnoticed.
    dashboard->move(224, 0);
    YorbMascotView& mascot = *dashboard->mascot();

    tracker.updatePointerLocation(QPointF(400, 90));
    EXPECT_EQ(mascot.pointerLocation(), std::nullopt) << "no frame reported yet";
    row.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.pointerLocationInMascot().has_value(); }, 2000));
    const QPoint origin = mascot.mapTo(&row, QPoint(0, 0));
    EXPECT_GE(origin.x(), 224) << "the frame is given in the row, not in the page";
    // The mascot gets the pointer relative to its own corner: with the corner at (300, 40), the
    // row position (400, 90) becomes (100, 50).
    EXPECT_EQ(mascot.pointerLocation(), QPointF(400, 90) - QPointF(origin));
    tracker.updatePointerLocation(std::nullopt);
    EXPECT_EQ(mascot.pointerLocation(), std::nullopt);
}

} // namespace
} // namespace kolvi::test
