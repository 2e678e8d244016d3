#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

namespace kolvi {

// The program's tray item and its menu, shown as soon as it is made. A launch makes it before it
// builds the companion and the panel: it is the first thing the user waits for, and its clicks
// reach whoever listens only once the event loop runs.
class StatusItem : public QObject {
    Q_OBJECT
public:
    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    QSystemTrayIcon* icon() const { return m_icon.get(); }
    // "Open Kolvi" and "Quit Kolvi".
    QMenu* menu() const { return m_menu.get(); }

signals:
    void clicked();
    void openRequested();
    void quitRequested();

private:
    // The icon refers to the menu without owning it: the icon goes first.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace kolvi
