/*
 * Runs the shortcut hint's window. Showing builds the panel if needed, places it, resets the state
 * and schedules the entrance; the view then follows the state by itself. Hiding changes the state
 * at once but takes the window down later, so the fade has time to be seen.
 */
#include "overlay/headsup/YorbKeyboardHintController.h"

#include "overlay/headsup/YorbKeyboardHintView.h"
#include "ui/CoveredArea.h"
#include "ui/OwnWindow.h"
#include "ui/ScreenLocator.h"

#include <QApplication>
#include <QScreen>

namespace kolvi {

YorbKeyboardHintController& YorbKeyboardHintController::shared()
{
    // Goes with the application, so its window never outlives it.
    static YorbKeyboardHintController* controller = new YorbKeyboardHintController(Clock::system(), qApp);
    return *controller;
}

YorbKeyboardHintController::YorbKeyboardHintController(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    // A hidden panel is left where it is, because show() places it again anyway.
    connect(&CoveredArea::shared(), &CoveredArea::regionChanged, this, [this] {
        if (m_panel && m_panel->isVisible())
            placeOnMainScreen();
    });
}

YorbKeyboardHintController::~YorbKeyboardHintController()
{
    // Takes the view down with its panel while m_state, which the view refers to, still exists.
    // Before the first show the pointer is null and nothing happens.
    delete m_panel;
}

void YorbKeyboardHintController::makePanel()
{
    if (m_panel)
        return;
    OwnWindow* panel = OwnWindow::clickThroughPanel(QStringLiteral("KeyboardShortcutHint"));
    panel->resize(panelWidth, panelHeight);
    m_view = new YorbKeyboardHintView(m_state, m_clock, keyUnit, keySpacing, panel);
    m_view->setGeometry(0, 0, panelWidth, panelHeight);
    m_panel = panel;
}

void YorbKeyboardHintController::placeOnMainScreen()
{
    // With no screen the panel keeps its earlier geometry.
    QScreen* screen = ScreenLocator::mainScreen();
    if (!screen)
        return;
    m_panel->setGeometry(frameOn(FloatingPlacement::of(screen), CoveredArea::shared().region()));
    m_panel->update();
}

QRect YorbKeyboardHintController::frameOn(const FloatingPlacement::Screen& screen, const QRegion& covered)
{
    // Centred across, its middle 40 points above the middle of the usable area.
    const QPointF middle = QRectF(screen.workArea).center();
    // A 1920 by 1080 work area at the origin gives left 960 - 246 = 714 and top 540 - 40 - 170 =
    // 330.
    const QRect wanted(qRound(middle.x() - panelWidth / 2.0), qRound(middle.y() - 40 - panelHeight / 2.0), panelWidth,
                       panelHeight);
    return FloatingPlacement::clear(wanted, screen, covered);
}

void YorbKeyboardHintController::show()
{
    makePanel();
    placeOnMainScreen();
    m_state.setHighlightedKeyIDs({});
    m_state.setCaption(QString());
    ++m_showing;
    m_panel->show();
    m_panel->raise();
    if (m_state.isPresented())
        return;
    m_state.setPresented(false);
    // On the next turn, so the card springs in from its hidden pose in a window already up.
    m_entranceWorkItem = m_clock.schedule(std::chrono::milliseconds(0), this, [this] { m_state.setPresented(true); });
}

void YorbKeyboardHintController::hide()
{
    m_state.setPresented(false);
    // If this hide captures 1 and a show within the delay makes the count 2, the timer leaves the
    // panel up.
    const quint64 showing = m_showing;
    m_orderOutWorkItem = m_clock.schedule(orderOutDelay, this, [this, showing] {
        if (m_panel && showing == m_showing)
            m_panel->hide();
    });
}

void YorbKeyboardHintController::setHighlight(const QSet<QString>& keyIDs, const QString& caption)
{
    m_state.setHighlightedKeyIDs(keyIDs);
    m_state.setCaption(caption);
}

void YorbKeyboardHintController::clearHighlight()
{
    m_state.setHighlightedKeyIDs({});
}

} // namespace kolvi
