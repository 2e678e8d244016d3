/*
 * Holds what the toast view draws; both setters store first and emit afterwards, so slots read the
 * new value.
 */
#include "ui/YorbActionToastState.h"

namespace kolvi {

void YorbActionToastState::setCurrent(const YorbActionToast& toast)
{
    m_current = toast;
    emit currentChanged();
}

void YorbActionToastState::setPresented(bool presented)
{
    m_isPresented = presented;
    emit isPresentedChanged();
}

} // namespace kolvi
