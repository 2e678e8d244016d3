/*
 * Builds the home dashboard from top to bottom, then keeps it in step with the shared
 * PanelHomeState. Presses handled here go out to that state or to the callbacks in the context and
 * leave the widgets alone. What changes on screen comes back through signals to the show methods
 * and followPointer, which read the current state afresh instead of taking it from the signal.
 * They can therefore run again at will, but only once the widgets exist. Known changes of height
 * are passed on through postPanelResize.
 */
#include "panel/pages/home/PanelDashboardContent.h"

#include "core/AuthManager.h"
#include "glass/PanelAppearance.h"
#include "overlay/headsup/YorbMascotView.h"
#include "panel/PanelHomeState.h"
#include "panel/PanelPointerTracker.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageErrorLine.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelDivider.h"
#include "panel/kit/PanelHoverEffect.h"
#include "panel/pages/home/AccountRow.h"
#include "panel/pages/home/AskBar.h"
#include "panel/pages/home/DelayedRequest.h"
#include "panel/pages/home/MenuBarIconView.h"
#include "panel/pages/home/NowPlayingColumn.h"
#include "panel/pages/home/PointerColorSwatch.h"
#include "panel/pages/home/ResumeCard.h"
#include "panel/pages/home/StatusDot.h"
#include "panel/widgets/YorbUpcomingEventsCard.h"
#include "platform/AppConfig.h"
#include "tools/services/YorbUpcomingEventsLoader.h"
#include "ui/PlainButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// A symbol at 52 % ink in a 24-point square that takes the click anywhere.
PlainButton* headerIconButton(const QString& symbol, qreal size, const QString& name)
{
    // The button has no parent until a caller puts it in a row. The face becomes its child through
    // the layout before adoptLabelWidgets runs, so keep that call last.
    auto* button = new PlainButton;
    button->setAccessibleName(name);
    button->setFixedSize(24, 24);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* face = new InkSymbol(symbol, size);
    PageChrome::setInk(face, 0.52);
    layout->addWidget(face, 0, Qt::AlignCenter);
    button->adoptLabelWidgets();
    return button;
}

} // namespace

// The order matters: header() creates m_statusDot and footer() fills m_swatches, while
// showVoiceState and showPointerColor use these, m_mascot and m_askBar without a null check. All
// of them must be built before the calls at the end.
PanelDashboardContent::PanelDashboardContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("homeDashboard"));
    QVBoxLayout* column = PageOpening::open(this, context, nullptr);
    column->addWidget(header());

    auto* middle = new QWidget;
    m_middle = new QVBoxLayout(middle);
    m_middle->setContentsMargins(16, 6, 16, 4);
    m_middle->setSpacing(10);
    PanelHomeState& home = m_context.home;
    m_mascot = new YorbMascotView(home.voiceState(), std::nullopt, m_context.clock);
    m_mascot->setObjectName(QStringLiteral("mascot"));
    m_mascot->setAccessibleName(QStringLiteral("Mascot"));
    m_mascot->setFixedSize(YorbMascotView::frameSize);
    // eventFilter passes the mascot's frame on to the pointer tracker. It compares the sender with
    // m_mascot, which is already set at this point.
    m_mascot->installEventFilter(this);
    auto* mascotRow = new QVBoxLayout;
    mascotRow->setContentsMargins(0, 2, 0, 0);
    mascotRow->addWidget(m_mascot, 0, Qt::AlignHCenter);
    m_middle->addLayout(mascotRow);
    m_askBar = new AskBar(m_context.clock);
    connect(m_askBar, &AskBar::clicked, this, &PanelDashboardContent::toggleTalk);
    m_middle->addWidget(m_askBar);

    // Read once. The error line and the loaders made for the events card share this value, so a
    // later change of the setting doesn't reach a dashboard already built.
    const QString proxyBaseURL = AppConfig::value(AppConfig::ProxyBaseURL, QString());
    // Without the proxy no request can be answered: the bar says why, and where to put it right.
    m_notConfigured = new PageErrorLine;
    m_notConfigured->setObjectName(QStringLiteral("notConfiguredLine"));
    if (proxyBaseURL.isEmpty())
        m_notConfigured->setMessage(AppConfig::missingMessage(AppConfig::ProxyBaseURL));
    m_middle->addWidget(m_notConfigured);
    AuthManager& auth = m_context.authManager;
    // The first argument is a factory: each call makes a new loader with the address copied in,
    // but with references to the auth manager and the clock, so both must outlive the card.
    auto* events = new YorbUpcomingEventsCard(
        [&auth, &clock = m_context.clock, proxyBaseURL] {
            return std::make_unique<YorbUpcomingEventsLoader>(proxyBaseURL, auth, clock);
        },
        [showPage = m_context.showPage] { showPage(PanelPageId::connections); }, 2, m_context.appearance,
        m_context.postPanelResize, m_context.clock);
    m_nowPlaying = new NowPlayingColumn(m_context.nowPlaying, events, m_context.clock);
    connect(m_nowPlaying, &NowPlayingColumn::heightChanged, this, [this] { m_context.postPanelResize(); });
    m_middle->addWidget(m_nowPlaying);
    column->addWidget(middle);
    column->addWidget(footer());

    // The overlay's visibility leads to the same method as the voice state, because the status
    // dot's colour depends on both.
    connect(&home, &PanelHomeState::voiceStateChanged, this, &PanelDashboardContent::showVoiceState);
    connect(&home, &PanelHomeState::isOverlayVisibleChanged, this, &PanelDashboardContent::showVoiceState);
    connect(&home, &PanelHomeState::cursorColorChanged, this, &PanelDashboardContent::showPointerColor);
    // No signal for the resumable summary is connected, so it is read again whenever animatingIn
    // fires.
    connect(&m_context.appearance, &PanelAppearance::animatingIn, this, &PanelDashboardContent::showResumeCard);
    if (m_context.pointer)
        connect(m_context.pointer, &PanelPointerTracker::pointerLocationInMascotChanged, this,
                &PanelDashboardContent::followPointer);
    // The signals bring only later changes, so the first look is set by calling each method once.
    showVoiceState();
    showPointerColor();
    showResumeCard();
    followPointer();
}

QWidget* PanelDashboardContent::header()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 8);
    row->setSpacing(8);
    row->addWidget(new MenuBarIconView);
    m_statusDot = new StatusDot(6);
    row->addWidget(m_statusDot);
    row->addStretch(1);

    PlainButton* settings = headerIconButton(QStringLiteral("gearshape.fill"), 12.5, QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setToolTip(QStringLiteral("Settings"));
    PanelHoverEffect::attach(settings, std::nullopt, 1.12, m_context.clock);
    connect(settings, &PlainButton::clicked, this, [this] { m_context.showPage(PanelPageId::settings); });
    row->addWidget(settings);

    PlainButton* close = headerIconButton(QStringLiteral("xmark"), 11, QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &PlainButton::clicked, this, [this] { m_context.dismissPanel(); });
    row->addWidget(close);
    return bar;
}

QWidget* PanelDashboardContent::footer()
{
    auto* foot = new QWidget;
    auto* column = new QVBoxLayout(foot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PanelDivider(Qt::Horizontal, PanelDivider::hairlineOpacity));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 10, 16, 14);
    row->setSpacing(10);
    // Read once, while the footer is built. Without an address the stretch takes the account row's
    // place, so the swatches and the power button stay at the right edge either way.
    const QString email = m_context.authManager.currentUserEmail();
    if (!email.isEmpty()) {
        auto* account = new AccountRow(m_context.authManager, email);
        connect(account, &AccountRow::heightChanged, this, [this] { m_context.postPanelResize(); });
        row->addWidget(account, 1);
    } else {
        row->addStretch(1);
    }
    row->addSpacing(8);

    auto* swatches = new QHBoxLayout;
    // The glow takes the room between the dots.
    swatches->setSpacing(0);
    // The lambda copies the colour, as the loop variable is gone by the time of a click. A click
    // only sets the colour in the home state; the ring moves when showPointerColor runs on
    // cursorColorChanged.
    for (const YorbCursorColor color : YorbCursorColor::allCases()) {
        auto* swatch = new PointerColorSwatch(color, m_context.clock);
        connect(swatch, &PlainButton::clicked, this, [this, color] { m_context.home.setCursorColor(color); });
        swatches->addWidget(swatch);
        m_swatches.append(swatch);
    }
    row->addLayout(swatches);
    row->addWidget(new PanelDivider(Qt::Vertical, PanelDivider::separatorOpacity, 14));

    m_power = headerIconButton(QStringLiteral("power"), 12, QStringLiteral("Quit Kolvi"));
    m_power->setObjectName(QStringLiteral("powerButton"));
    connect(m_power, &PlainButton::clicked, this, [this] { m_context.home.quitApplication(); });
    row->addWidget(m_power);
    column->addLayout(row);
    return foot;
}

// The ask bar takes the voice state and the colour together, so this method and showPointerColor
// both pass the pair. A new colour picked while listening hands over listening again with the new
// colour.
void PanelDashboardContent::showVoiceState()
{
    const PanelHomeState& home = m_context.home;
    m_statusDot->setColor(StatusDot::colorFor(home.isOverlayVisible(), home.voiceState()));
    m_mascot->setVoiceState(home.voiceState());
    m_askBar->setState(home.voiceState(), home.cursorColor().color());
}

void PanelDashboardContent::showPointerColor()
{
    const YorbCursorColor current = m_context.home.cursorColor();
    // Each swatch is told whether it matches, so the old choice loses its ring in the same pass as
    // the new one gains it.
    for (PointerColorSwatch* swatch : std::as_const(m_swatches))
        swatch->setSelected(swatch->pointerColor() == current);
    m_askBar->setState(m_context.home.voiceState(), current.color());
}

void PanelDashboardContent::showResumeCard()
{
    const std::optional<QString> summary = m_context.home.resumableActivitySummary();
    // Noted before the delete, which clears the QPointer. With no summary the pointer then stays
    // null, and that is how resumeCard() says there is no card.
    const bool hadCard = m_resumeCard;
    delete m_resumeCard;
    if (summary) {
        // The card takes its summary only in its constructor, so a changed text means a new card.
        // The ask bar's index is looked up after the old card has left the layout, as the deletion
        // shifts it.
        m_resumeCard = new ResumeCard(*summary);
        connect(m_resumeCard, &ResumeCard::clicked, this, &PanelDashboardContent::resumeFromLastActivity);
        // Between the mascot and the ask bar.
        m_middle->insertWidget(m_middle->indexOf(m_askBar), m_resumeCard);
        m_resumeCard->show();
    }
    // Only a card that comes or goes changes the panel's height. One summary replaced by another
    // gives true and true, and no resize is posted, since the summary takes one line in both.
    if (hadCard != summary.has_value())
        m_context.postPanelResize();
}

void PanelDashboardContent::toggleTalk()
{
    // The look is derived from the voice state at the moment of the press. Listening is tested
    // first, so a look that is both listening and thinking would stop the recording.
    const AskBar::Look look = AskBar::lookFor(m_context.home.voiceState());
    if (look.isListening)
        m_context.home.stopAskBarDictation();
    else if (!look.isThinking)
        m_context.home.startAskBarDictation();
}

void PanelDashboardContent::resumeFromLastActivity()
{
    // The panel is dismissed before the request is scheduled; DelayedRequest gets the home state
    // and the clock, not this page, and a delay of 300 ms.
    m_context.dismissPanel();
    DelayedRequest::send(m_context.home, resumeRequest, resumeDelay, m_context.clock);
}

void PanelDashboardContent::followPointer()
{
    // Without a tracker the mascot is given no location, the same value it was constructed with.
    m_mascot->setPointerLocation(m_context.pointer ? m_context.pointer->pointerLocationInMascot() : std::nullopt);
}

bool PanelDashboardContent::eventFilter(QObject* watched, QEvent* event)
{
    // The mascot's frame in the panel is reported wherever the layout puts it.
    if (watched == m_mascot && m_context.pointer
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_context.pointer->reportMascotFrame(*m_mascot);
    // The frame is only observed: the event goes on to the base class and is not swallowed here.
    return PanelPage::eventFilter(watched, event);
}

} // namespace kolvi
