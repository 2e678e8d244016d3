/*
 * Builds the Skills Library window on the first show and keeps using it after that. show() makes
 * the window if there is none, moves it to the screen under the pointer, brings it to the front
 * and then tells the state to load. The state and the view are made together with the window, and
 * the view's close callback leads back to close(), which only hides it. Until show() has run once
 * there is no window, view or state to use.
 */
#include "panel/library/YorbSkillsLibraryWindowController.h"

#include "core/ProxyEndpoint.h"
#include "knowledge/YorbSkillStore.h"
#include "panel/library/SkillsLibraryState.h"
#include "panel/library/YorbSkillsLibraryView.h"
#include "platform/AppConfig.h"
#include "ui/OwnWindow.h"
#include "ui/ScreenLocator.h"

#include <QBoxLayout>
#include <QScreen>

namespace kolvi {

namespace {

// Centred on the screen's whole area, not the part the panels leave free.
QPoint centredOrigin(const QScreen& screen, QSize size)
{
    // On a 1920 by 1080 screen whose top left is (1920, 0), the 920 by 640 window goes to (1920 +
    // 500, 0 + 220). Adding the screen's own origin is what puts it on the right monitor.
    const QRect area = screen.geometry();
    return area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

} // namespace

YorbSkillsLibraryWindowController& YorbSkillsLibraryWindowController::shared()
{
    static YorbSkillsLibraryWindowController controller(AppConfig::value(AppConfig::ProxyBaseURL).value_or(QString()),
                                                        YorbSkillStore::shared(), Clock::system());
    return controller;
}

YorbSkillsLibraryWindowController::YorbSkillsLibraryWindowController(QString workerBaseURL, YorbSkillStore& store,
                                                                     Clock& clock)
    : m_workerBaseURL(std::move(workerBaseURL))
    , m_store(store)
    , m_clock(clock)
{
}

YorbSkillsLibraryWindowController::~YorbSkillsLibraryWindowController()
{
    // The pointer is a QPointer, so a window that is already gone reads as null and the delete
    // does nothing. The view goes with the window, as its child.
    delete m_window;
}

void YorbSkillsLibraryWindowController::makeWindow(AuthManager& authManager)
{
    m_window = new OwnWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_window->setObjectName(QStringLiteral("SkillsLibraryWindow"));
    m_window->setWindowTitle(QStringLiteral("Skills Library"));
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setFixedSize(YorbSkillsLibraryView::width, YorbSkillsLibraryView::height);
    // The state comes before the view, which keeps a reference to it.
    m_state = new SkillsLibraryState(m_workerBaseURL, authManager, m_store, m_clock, m_window);
    // The callback holds this controller, which is sound because the destructor deletes the window
    // and, with it, the view.
    m_view = new YorbSkillsLibraryView(
        *m_state, [this] { close(); }, m_clock);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void YorbSkillsLibraryWindowController::show(AuthManager& authManager)
{
    if (!m_window)
        makeWindow(authManager);
    // With no screen found the window keeps its position and is still shown.
    if (QScreen* screen = ScreenLocator::screenUnderMouse())
        m_window->move(centredOrigin(*screen, m_window->size()));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_state->load();
}

void YorbSkillsLibraryWindowController::close()
{
    if (m_window)
        m_window->hide();
}

} // namespace kolvi
