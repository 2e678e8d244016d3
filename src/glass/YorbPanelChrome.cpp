/*
 * Holds one program-wide caret offset and signals only when it changes.
 */
#include "glass/YorbPanelChrome.h"

namespace kolvi {

YorbPanelChrome& YorbPanelChrome::shared()
{
    static YorbPanelChrome chrome;
    return chrome;
}

void YorbPanelChrome::setCaretOffsetX(qreal offset)
{
    // qFuzzyCompare compares relatively and can't match near 0, the starting value, so both sides
    // are shifted by 1.
    if (qFuzzyCompare(offset + 1, m_caretOffsetX + 1))
        return;
    m_caretOffsetX = offset;
    emit caretOffsetXChanged();
}

} // namespace kolvi
