// The Skills Library window on the test desktop's two screens.
#include "panel/library/SkillListRow.h"
#include "panel/library/SkillsLibraryTestSupport.h"
#include "panel/library/YorbSkillsLibraryView.h"
#include "panel/library/YorbSkillsLibraryWindowController.h"
#include "support/TestDesktop.h"
#include "ui/OwnWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace kolvi::test {
namespace {

// The window's top-left corner when it is centred on screen's whole area.
QPoint centredOn(const QScreen* screen)
{
    // Uses geometry() and not availableGeometry(), so a desktop bar does not shift the centre. A
    // 1920 by 1080 screen starting at (1920, 0) gives 1920 + 500 and 0 + 220, that is (2420, 220).
    const QRect area = screen->geometry();
    return area.topLeft() + QPoint((area.width() - 920) / 2, (area.height() - 640) / 2);
}

TEST_F(SkillsLibraryTest, TheWindowOpensCentredOnTheScreenUnderThePointer)
{
    KOLVI_REQUIRE(Display);
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2) << "the test desktop has two monitors";
    serve(threeSkills());
    YorbSkillsLibraryWindowController controller(baseURL(), store, folder.clock);

    // The window is not closed between rounds, so the later ones check that showing an open window
    // moves it to the other screen, in both directions.
    for (QScreen* screen : {screens[1], screens[0], screens[1]}) {
        SCOPED_TRACE(screen->name().toStdString());
        QCursor::setPos(screen->geometry().center());
        // The pointer's new place may take a moment to be reported, and show() depends on it to
        // pick the screen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->geometry().contains(QCursor::pos()); }));
        controller.show(authManager);
        OwnWindow* window = controller.window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The window system may still move the window after it is exposed, so the position is
        // polled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == centredOn(screen); }))
            << "at " << window->frameGeometry().x() << "," << window->frameGeometry().y();
        EXPECT_EQ(window->size(), QSize(920, 640));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.view()->rows().isEmpty(); }))
            << "each show loads the library";
    }
    EXPECT_TRUE(controller.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    controller.view()->closeButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.window()->isVisible(); }));
}

} // namespace
} // namespace kolvi::test
