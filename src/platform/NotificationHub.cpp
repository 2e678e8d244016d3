/*
 * Emits named notifications on the hub's own thread, whichever thread posts them.
 */
#include "platform/NotificationHub.h"

#include <QCoreApplication>
#include <QThread>

namespace kolvi {

NotificationHub& NotificationHub::shared()
{
    // The hub belongs to the thread that calls this first, so that must be the main thread.
    static NotificationHub hub;
    return hub;
}

void NotificationHub::post(const QString& name)
{
    // Here observers connected directly have run before post() returns.
    if (QThread::currentThread() == thread()) {
        emit posted(name);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, name] { emit posted(name); }, Qt::QueuedConnection);
}

} // namespace kolvi
