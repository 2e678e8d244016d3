#include "tools/framework/Utf8Text.h"

#include <QStringDecoder>

#include <algorithm>

namespace kolvi {

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

qsizetype sequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    if (byte >= 0xF0)
        return 4;
    if (byte >= 0xE0)
        return 3;
    if (byte >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::optional<QString> Utf8Text::decode(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

qint64 Utf8Text::characterCount(const QByteArray& bytes)
{
    return std::count_if(bytes.begin(), bytes.end(), [](char byte) { return !isContinuation(byte); });
}

qsizetype Utf8Text::incompleteTail(const QByteArray& bytes)
{
    const qsizetype lookBack = std::min<qsizetype>(4, bytes.size());
    for (qsizetype back = 1; back <= lookBack; ++back) {
        const char byte = bytes.at(bytes.size() - back);
        if (isContinuation(byte))
            continue;
        return sequenceLength(byte) > back ? back : 0;
    }
    return 0;
}

} // namespace kolvi
