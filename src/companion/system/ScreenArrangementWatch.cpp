/*
 * Forwards the application's screen signals and each screen's geometry signal as
 * arrangementChanged(). Every connection is kept in m_observers, so stop() can cut them all, and a
 * non-empty list doubles as the sign that watching is on.
 */
#include "companion/system/ScreenArrangementWatch.h"

#include <QGuiApplication>
#include <QScreen>

namespace kolvi {

ScreenArrangementWatch::ScreenArrangementWatch(QObject* parent) : QObject(parent)
{
}

void ScreenArrangementWatch::start()
{
    if (!m_observers.isEmpty())
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // A screen added later needs its own geometry connection, or its moves would go unreported.
    m_observers.append(connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit arrangementChanged();
    }));
    m_observers.append(
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenArrangementWatch::arrangementChanged));
}

void ScreenArrangementWatch::stop()
{
    for (const QMetaObject::Connection& observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
}

void ScreenArrangementWatch::watch(QScreen* screen)
{
    m_observers.append(connect(screen, &QScreen::geometryChanged, this, &ScreenArrangementWatch::arrangementChanged));
}

} // namespace kolvi
