/*
 * Latches cancellation: the flag is set before either signal, so a slot that calls cancel() again
 * returns at once.
 */
#include "platform/CancelToken.h"

namespace kolvi {

std::shared_ptr<CancelToken> CancelToken::create()
{
    return std::make_shared<CancelToken>();
}

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelledChanged();
    emit cancelled();
}

} // namespace kolvi
