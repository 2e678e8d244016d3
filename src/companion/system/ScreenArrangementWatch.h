#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

class QScreen;

namespace kolvi {

// Reports each change of the screens' arrangement (a screen moved, resized, added or removed) while
// it watches.
class ScreenArrangementWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenArrangementWatch(QObject* parent = nullptr);

    // Watching already: nothing changes.
    void start();
    void stop();

signals:
    void arrangementChanged();

private:
    void watch(QScreen* screen);

    QList<QMetaObject::Connection> m_observers;
};

} // namespace kolvi
