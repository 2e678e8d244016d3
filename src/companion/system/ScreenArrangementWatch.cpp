#include "companion/system/ScreenArrangementWatch.h"

#include <QGuiApplication>
#include <QScreen>

namespace kolvi {

ScreenArrangementWatch::ScreenArrangementWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent)
    , m_changed(std::move(changed))
{
}

void ScreenArrangementWatch::start()
{
    if (!m_observers.isEmpty())
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    m_observers.append(connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        m_changed();
    }));
    m_observers.append(connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { m_changed(); }));
}

void ScreenArrangementWatch::stop()
{
    for (const QMetaObject::Connection& observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
}

void ScreenArrangementWatch::watch(QScreen* screen)
{
    m_observers.append(connect(screen, &QScreen::geometryChanged, this, [this] { m_changed(); }));
}

} // namespace kolvi
