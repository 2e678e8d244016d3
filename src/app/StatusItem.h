#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

namespace kolvi {

class TrayHostWatcher;
class X11SystemTray;

// The program's tray item and its menu. A launch makes it before it builds the companion and the
// panel: it is the first thing the user waits for, and its clicks reach whoever listens only once
// the event loop runs. The icon is made once the desktop has a tray to show it in, which at login
// may be a while after the program started.
class StatusItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(Tray tray READ tray NOTIFY trayChanged)
public:
    enum class Tray { awaited, shown, missing };
    Q_ENUM(Tray)

    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    // Null until there is a tray.
    QSystemTrayIcon* icon() const { return m_icon.get(); }
    // "Open Kolvi" and "Quit Kolvi".
    QMenu* menu();
    // missing: no tray yet; the icon still shows when one comes.
    Tray tray() const { return m_tray; }

signals:
    void clicked();
    void openRequested();
    void quitRequested();
    void trayChanged(Tray tray);

private:
    void followTray();
    void showIcon();
    void setTray(Tray tray);

    // The icon refers to the menu without owning it: the icon goes first.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    TrayHostWatcher* m_trayHost = nullptr;
    // The icon as a tray host on the bus gets it.
    QFutureWatcher<QList<QImage>> m_hostIconDrawing;
    X11SystemTray* m_xTray = nullptr;
    Tray m_tray = Tray::awaited;
};

} // namespace kolvi
