/*
 * Passes each panel request on as a Qt signal, so callers need no panel.
 */
#include "app/PanelChannel.h"

namespace kolvi {

void PanelChannel::showPanel()
{
    emit showRequested();
}

void PanelChannel::dismissPanel()
{
    emit dismissRequested();
}

void PanelChannel::showCapabilities()
{
    emit capabilitiesRequested();
}

} // namespace kolvi
