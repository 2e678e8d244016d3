/*
 * Checks which identifier the front application gets from its window's properties: the GTK id
 * first, then the KDE desktop file, then the window class. A focused line edit of this process
 * plays the application, while a second X connection rewrites its properties before each reading.
 */
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontWindow.h"
#include "support/TestDesktop.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Last: its macros clash with Qt's names.
#include <X11/Xlib.h>

using namespace kolvi;

TEST(X11FrontWindowOnDisplay, TheApplicationIsIdentifiedByTheIdItsWindowPublishesElseItsClass)
{
    KOLVI_REQUIRE(Display);
    QLineEdit window;
    window.show();
    window.activateWindow();
    window.setFocus();
    // Focus arrives asynchronously, and frontApplication must find this window in front.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.hasFocus(); }, 5000));
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    Display* display = connection.display();
    const Window id = window.winId();
    // An empty value deletes the property, so a case doesn't inherit what the one before it set.
    const auto setText = [&](const char* property, const QByteArray& value) {
        const Atom atom = XInternAtom(display, property, False);
        if (value.isEmpty())
            XDeleteProperty(display, id, atom);
        else
            XChangeProperty(display, id, atom, XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(value.constData()), int(value.size()));
        // Waits until the server has handled the change, so the next reading can't miss it.
        XSync(display, False);
    };
    // Read before either property is set, as the baseline; with no front application the name is
    // empty and the assertion below stops the test.
    const QString windowClass = X11FrontWindow().frontApplication().value_or(FrontApplication{}).name;
    ASSERT_FALSE(windowClass.isEmpty());
    struct Case {
        QByteArray gtkApplicationID;
        QByteArray kdeDesktopFile;
        QString identifier;
    };
    // Both ids, then only the KDE one, then neither: each case removes the source that won before.
    for (const Case& c : {Case{"org.gnome.TextEditor", "org.kde.kate", QStringLiteral("org.gnome.TextEditor")},
                          Case{"", "org.kde.kate", QStringLiteral("org.kde.kate")}, Case{"", "", windowClass}}) {
        SCOPED_TRACE(c.identifier.toStdString());
        setText("_GTK_APPLICATION_ID", c.gtkApplicationID);
        setText("_KDE_NET_WM_DESKTOP_FILE", c.kdeDesktopFile);
        const std::optional<FrontApplication> front = X11FrontWindow().frontApplication();
        ASSERT_TRUE(front);
        EXPECT_EQ(front->bundleIdentifier, c.identifier);
        EXPECT_EQ(front->name, windowClass) << "the name stays the class";
    }
}
