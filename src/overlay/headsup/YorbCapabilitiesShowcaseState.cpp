/*
 * Stores the highlighted card before signalling, so slots read the new value; an equal value
 * signals nothing.
 */
#include "overlay/headsup/YorbCapabilitiesShowcaseState.h"

namespace kolvi {

void YorbCapabilitiesShowcaseState::setHighlightedIndex(std::optional<int> index)
{
    if (index == m_highlightedIndex)
        return;
    m_highlightedIndex = index;
    emit highlightedIndexChanged();
}

} // namespace kolvi
