#pragma once

#include <QDBusConnection>
#include <QObject>

namespace kolvi {

// Whether the session bus has a tray host to show tray icons (a StatusNotifierWatcher with a host
// registered), followed as it comes. Qt looks for one once, when the first tray icon is made or a
// tray is first asked about, and keeps that answer for the whole run: an icon made before the
// desktop's tray is up never shows. At login the program often starts before the tray, so the
// icon waits for this.
class TrayHostWatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(Presence presence READ presence NOTIFY presenceChanged)
public:
    enum class Presence { unknown, absent, present };
    Q_ENUM(Presence)

    // Looks at once, without waiting for the answer.
    explicit TrayHostWatcher(QDBusConnection bus, QObject* parent = nullptr);

    Presence presence() const { return m_presence; }

signals:
    void presenceChanged(Presence presence);

private slots:
    void hostRegistered();

private:
    void askForHost();
    void setPresence(Presence presence);

    QDBusConnection m_bus;
    Presence m_presence = Presence::unknown;
};

} // namespace kolvi
