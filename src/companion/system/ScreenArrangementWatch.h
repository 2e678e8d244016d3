#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>

class QScreen;

namespace kolvi {

// Reports each change of the screens' arrangement (a screen moved, resized, added or removed) while
// it watches.
class ScreenArrangementWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenArrangementWatch(std::function<void()> changed, QObject* parent = nullptr);

    // Watching already: nothing changes.
    void start();
    void stop();

private:
    void watch(QScreen* screen);

    std::function<void()> m_changed;
    QList<QMetaObject::Connection> m_observers;
};

} // namespace kolvi
