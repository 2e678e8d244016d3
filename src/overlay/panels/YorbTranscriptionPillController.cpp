#include "overlay/panels/YorbTranscriptionPillController.h"

#include "overlay/panels/YorbTranscriptionPillView.h"
#include "ui/CoveredArea.h"
#include "ui/OwnWindow.h"
#include "ui/ScreenLocator.h"

#include <QScreen>

namespace kolvi {

YorbTranscriptionPillController& YorbTranscriptionPillController::shared()
{
    static auto* controller = new YorbTranscriptionPillController(Clock::system());
    return *controller;
}

YorbTranscriptionPillController::YorbTranscriptionPillController(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
    // The panel coming or going while the pill is up moves it.
    connect(&CoveredArea::shared(), &CoveredArea::regionChanged, this, [this] {
        if (m_panel && m_panel->isVisible())
            placePanel();
    });
}

YorbTranscriptionPillController::~YorbTranscriptionPillController()
{
    delete m_panel;
}

void YorbTranscriptionPillController::makePanel()
{
    // A tool window that never takes the keyboard: the stop button is clicked while the meeting's
    // own window keeps the focus.
    m_panel = new OwnWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                            | Qt::NoDropShadowWindowHint);
    m_panel->setObjectName(QStringLiteral("TranscriptionPill"));
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setFocusPolicy(Qt::NoFocus);
    m_panel->setOnEveryWorkspace();
    m_panel->resize(panelWidth, panelHeight);
    m_view = new YorbTranscriptionPillView(
        m_state, m_clock, [this] { pressStop(); }, m_panel);
    m_view->setGeometry(0, 0, panelWidth, panelHeight);
}

YorbTranscriptionPillView* YorbTranscriptionPillController::view() const
{
    return m_view;
}

void YorbTranscriptionPillController::placePanel()
{
    QScreen* screen = ScreenLocator::mainScreen();
    if (!screen)
        return;
    m_panel->setGeometry(frameOn(FloatingPlacement::of(screen), CoveredArea::shared().region()));
}

QRect YorbTranscriptionPillController::frameOn(const FloatingPlacement::Screen& screen, const QRegion& covered)
{
    const QRect wanted(screen.frame.x() + screen.frame.width() / 2 - panelWidth / 2, screen.workArea.top() + topMargin,
                       panelWidth, panelHeight);
    return FloatingPlacement::clear(wanted, screen, covered);
}

void YorbTranscriptionPillController::show(std::function<void()> onStop)
{
    m_onStop = std::move(onStop);
    // A hide just before must not take down the pill shown now.
    m_orderOutTask.cancel();
    if (!m_panel)
        makePanel();
    placePanel();
    m_state.setElapsed(0);
    m_panel->show();
    m_panel->raise();
    if (m_state.isPresented())
        return;
    // The pill enters from its small, transparent look on the next turn of the event loop.
    m_state.setPresented(false);
    m_presentTask = m_clock.schedule(std::chrono::milliseconds(0), this, [this] { m_state.setPresented(true); });
}

void YorbTranscriptionPillController::hide()
{
    m_presentTask.cancel();
    m_state.setPresented(false);
    m_orderOutTask = m_clock.schedule(orderOutDelay, this, [this] {
        if (m_panel)
            m_panel->hide();
        m_onStop = nullptr;
    });
}

void YorbTranscriptionPillController::pressStop()
{
    if (m_onStop)
        m_onStop();
}

} // namespace kolvi
