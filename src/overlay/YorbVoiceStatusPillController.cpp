#include "overlay/YorbVoiceStatusPillController.h"

#include "ui/OwnWindow.h"
#include "ui/ScreenLocator.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kolvi {

YorbVoiceStatusPillController::YorbVoiceStatusPillController(CompanionOverlayState& companionState,
                                                             YorbAgentManager& agentManager, QObject* parent)
    : QObject(parent)
    , m_companionState(companionState)
    , m_agentManager(agentManager)
{
    OwnWindow* panel = OwnWindow::clickThroughPanel(QStringLiteral("VoiceStatusPill"));
    panel->resize(pillWidth, pillHeight);
    m_panel = panel;
    repositionPanel();
    // Any change of the screen arrangement: screens coming and going, the primary one changing, a
    // screen's size or work area changing.
    auto replace = [this] { repositionPanel(); };
    auto watch = [this, replace](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, replace);
        connect(screen, &QScreen::availableGeometryChanged, this, replace);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, replace](QScreen* screen) {
        watch(screen);
        replace();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, replace);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, replace);
}

YorbVoiceStatusPillController::~YorbVoiceStatusPillController()
{
    delete m_panel;
}

void YorbVoiceStatusPillController::repositionPanel()
{
    if (isSuppressed || !m_panel)
        return;
    QScreen* screen = ScreenLocator::mainScreen();
    if (!screen)
        return;
    const QRect full = screen->geometry();
    const QRect visible = screen->availableGeometry();
    m_panel->setGeometry(full.x() + full.width() / 2 - pillWidth / 2, visible.top(), pillWidth, pillHeight);
    m_panel->update();
}

void YorbVoiceStatusPillController::orderFront()
{
    m_isOrderedFront = true;
    updateVisibility();
}

void YorbVoiceStatusPillController::orderOut()
{
    m_isOrderedFront = false;
    updateVisibility();
}

void YorbVoiceStatusPillController::updateVisibility()
{
    if (!m_panel)
        return;
    // The pill draws nothing while the companion is idle, and an empty transparent window is not
    // worth mapping (without a compositor it would paint black): it is mapped once it has a state
    // to show.
    m_panel->setVisible(false);
}

} // namespace kolvi
