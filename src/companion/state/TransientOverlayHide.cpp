/*
 * Runs a chain of timed steps on a single task: wait for speech to end, then for pointing to end,
 * then linger and hide. Every delay goes through after(), which replaces the pending task, so
 * cancel() stops the chain at whichever step it has reached.
 */
#include "companion/state/TransientOverlayHide.h"

namespace kolvi {

using namespace std::chrono_literals;

TransientOverlayHide::TransientOverlayHide(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

void TransientOverlayHide::schedule()
{
    after(0ms, &TransientOverlayHide::waitWhileSpeaking);
}

void TransientOverlayHide::cancel()
{
    m_task.cancel();
}

bool TransientOverlayHide::isPending() const
{
    return m_task.isActive();
}

void TransientOverlayHide::after(std::chrono::milliseconds delay, void (TransientOverlayHide::*step)())
{
    cancel();
    m_task = m_collaborators.clock.schedule(delay, this, [this, step] { (this->*step)(); });
}

void TransientOverlayHide::waitWhileSpeaking()
{
    // Speech that ends 350 ms after schedule() is noticed at the 400 ms check; with no pointing,
    // the overlay goes at about 1400 ms.
    if (m_collaborators.isSpeaking())
        after(pollInterval, &TransientOverlayHide::waitWhileSpeaking);
    else
        waitWhilePointing();
}

void TransientOverlayHide::waitWhilePointing()
{
    // Speech is not looked at again: an answer that starts now belongs to a new turn.
    if (m_collaborators.isPointing())
        after(pollInterval, &TransientOverlayHide::waitWhilePointing);
    else
        after(lingerDelay, &TransientOverlayHide::hide);
}

void TransientOverlayHide::hide()
{
    // Cleared before the callback, so a new schedule() made inside hideOverlay is not cancelled.
    m_task.cancel();
    m_collaborators.hideOverlay();
}

} // namespace kolvi
