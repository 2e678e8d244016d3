/*
 * Holds the onboarding values and announces their changes through one signal. Dismissing the
 * prompt takes two steps: the opacity drops at once, and the clock later removes the prompt.
 */
#include "companion/state/OnboardingState.h"

#include "platform/Clock.h"

namespace kolvi {

OnboardingState::OnboardingState(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

void OnboardingState::setShowVideo(bool show)
{
    if (m_showVideo == show)
        return;
    m_showVideo = show;
    emit changed();
}

void OnboardingState::dismissPrompt()
{
    if (!m_showPrompt)
        return;
    // The prompt view fades to the new opacity.
    if (m_promptOpacity != 0) {
        m_promptOpacity = 0;
        emit changed();
    }
    // The text stays until then, so the view still has something to fade.
    m_promptClearTask = m_clock.schedule(promptFadeTime, this, [this] {
        m_showPrompt = false;
        m_promptText.clear();
        emit changed();
    });
}

} // namespace kolvi
