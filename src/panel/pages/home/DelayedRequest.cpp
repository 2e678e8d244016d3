/*
 * Ties one pending clock timer to an object parented to the home state, so the request is
 * destroyed with that state and otherwise deletes itself after handing the text over.
 */
#include "panel/pages/home/DelayedRequest.h"

#include "panel/PanelHomeState.h"

namespace kolvi {

void DelayedRequest::send(PanelHomeState& home, const QString& text, std::chrono::milliseconds delay, Clock& clock)
{
    new DelayedRequest(home, text, delay, clock);
}

DelayedRequest::DelayedRequest(PanelHomeState& home, const QString& text, std::chrono::milliseconds delay, Clock& clock)
    : QObject(&home)
{
    m_timer = clock.schedule(delay, this, [this, &home, text] {
        home.handleTranscript(text);
        deleteLater();
    });
}

} // namespace kolvi
