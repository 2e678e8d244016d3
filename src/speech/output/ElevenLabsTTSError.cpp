#include "speech/output/ElevenLabsTTSError.h"

#include <QNetworkReply>
#include <QStringDecoder>

namespace kolvi {

ElevenLabsTTSError ElevenLabsTTSError::invalidResponse()
{
    return {ttsDomain, -1, QStringLiteral("Invalid response")};
}

ElevenLabsTTSError ElevenLabsTTSError::httpStatus(int status, const QByteArray& body)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (utf8.hasError())
        text = QStringLiteral("Unknown error");
    return {ttsDomain, status, QStringLiteral("TTS API error (%1): ").arg(status) + text};
}

ElevenLabsTTSError ElevenLabsTTSError::invalidAddress(const QString& address)
{
    return {ttsDomain, -2, QStringLiteral("Invalid TTS address: ") + address};
}

ElevenLabsTTSError ElevenLabsTTSError::network(int code, const QString& description)
{
    return {networkDomain, code, description};
}

ElevenLabsTTSError ElevenLabsTTSError::timedOut()
{
    return {networkDomain, QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")};
}

ElevenLabsTTSError ElevenLabsTTSError::playback(const QString& description)
{
    return {playerDomain, 1, description};
}

ElevenLabsTTSError ElevenLabsTTSError::cancelled()
{
    return {cancellationDomain, 0, QStringLiteral("cancelled")};
}

} // namespace kolvi
