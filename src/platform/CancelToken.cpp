#include "platform/CancelToken.h"

#include <QNetworkReply>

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

void CancelToken::bind(QNetworkReply* reply)
{
    if (!reply)
        return;
    if (m_cancelled) {
        reply->abort();
        return;
    }
    QPointer<QNetworkReply> guarded(reply);
    connect(this, &CancelToken::cancelled, reply, [guarded] {
        if (guarded)
            guarded->abort();
    });
}

} // namespace kolvi
