#include "speech/output/ElevenLabsTTSError.h"

#include "platform/GraphemeText.h"

#include <QStringDecoder>

namespace kolvi::ElevenLabsTTSError {

namespace {
// How much of a server's error text a description carries.
constexpr qsizetype serverTextLimit = 300;
} // namespace

Error httpStatus(int status, const QByteArray& body)
{
    // Stateful: a body cut at its read limit may end inside a character without being wrong.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    if (utf8.hasError())
        text = QStringLiteral("Unknown error");
    return Error::plain(ttsDomain, status,
                        QStringLiteral("TTS API error (%1): ").arg(status)
                            + GraphemeText::truncated(text, serverTextLimit));
}

Error invalidAddress(const QString& address)
{
    return Error::plain(ttsDomain, -2, QStringLiteral("Invalid TTS address: ") + address);
}

Error playback(const QString& description)
{
    return Error::plain(playerDomain, 1, description);
}

} // namespace kolvi::ElevenLabsTTSError
