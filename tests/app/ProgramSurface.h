#pragma once

#include "platform/atspi/UiElement.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kolvi::test {

// What a user (or a screen reader) sees of a running program from outside: its elements on the
// accessibility bus, its windows on the display, its tray menu on the session bus, and pictures
// of the screens.

// What xdotool prints for arguments, trimmed; empty when it didn't end within 5 s.
QString xdotool(const QStringList& arguments);

// The first element of the tree under element, itself included, that matches.
std::unique_ptr<UiElement> findElement(std::unique_ptr<UiElement> element,
                                       const std::function<bool(const UiElement&)>& matches, int depth = 0);

// The shown element of the program's interface whose name or text is text (or, for a field,
// whose placeholder is), as the accessibility bus shows it.
std::unique_ptr<UiElement> programElement(qint64 processId, const QString& text);
// The first shown element of the program's interface that matches.
std::unique_ptr<UiElement> programElementWhere(qint64 processId, const std::function<bool(const UiElement&)>& matches);
// What the program's interface shows, for a failure message: its shown windows and the texts of
// its shown elements.
QString describeProgramSurface(qint64 processId);
// Waits up to timeoutMs for programElement(); null when it never came.
std::unique_ptr<UiElement> waitForProgramElement(qint64 processId, const QString& text, int timeoutMs = 20'000);
// Presses the element, again while the program is too busy to answer the bus in time, as a user
// would; whether the press took.
bool pressUntilTaken(UiElement& element, int timeoutMs = 20'000);

// A top-level window of the program that is on the screen.
struct ProgramWindow {
    QString id;
    QRect frame;
};
QList<ProgramWindow> visibleWindows(qint64 processId);
// Waits for a window of the program that is not among known and that matches; an empty id when
// none came.
ProgramWindow waitForNewWindow(qint64 processId, const QList<ProgramWindow>& known,
                               const std::function<bool(const QRect&)>& matches, int timeoutMs = 20'000);
// The program's panel, the window titled "Kolvi"; an empty frame while it isn't shown.
QRect panelFrame();

// The tray menu of the program as its owner publishes it on the session bus.
struct TrayMenu {
    QString service;
    QString path;
    bool isValid() const { return !path.isEmpty(); }
};
TrayMenu trayMenuOf(qint64 processId);
// Its items: label → item id.
QMap<QString, int> trayMenuItems(const TrayMenu& menu);
// What the tray host sends when the user chooses the item labelled label; false when there is none.
bool chooseTrayMenuItem(const TrayMenu& menu, const QString& label);

// What a tray host sends when the user clicks the program's tray icon; false when the program has
// no tray item.
bool activateTrayItem(qint64 processId);

// What the screens show of area, with every window on them.
QImage grabArea(const QRect& area);

} // namespace kolvi::test
