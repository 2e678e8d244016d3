/*
 * Hands all work to one serial queue, which the first post creates and later posts share.
 */
#include "platform/atspi/AccessibilityThread.h"

#include "platform/SerialQueue.h"

namespace kolvi {

void AccessibilityThread::post(std::function<void()> work)
{
    static SerialQueue queue(QStringLiteral("kolvi.accessibility"));
    queue.post(std::move(work));
}

} // namespace kolvi
