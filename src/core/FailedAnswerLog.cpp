#include "core/FailedAnswerLog.h"

#include "core/YorbDebugLog.h"
#include "platform/GraphemeText.h"

#include <QStringDecoder>

namespace kolvi {

namespace {

// The body as one line of text, cut to the limit; a body that is no text is only measured.
QString bodyText(const HttpClient::FailedAnswer& answer)
{
    if (answer.body.isEmpty())
        return QStringLiteral("(no body)");
    // Stateful: a body cut at its read limit may end inside a character without being wrong.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(answer.body);
    if (utf8.hasError())
        return QStringLiteral("(%1 bytes that are not text)").arg(answer.body.size());
    const QString oneLine = text.simplified();
    QString cut = GraphemeText::truncated(oneLine, FailedAnswerLog::bodyLimit);
    if (answer.bodyCut && cut.size() == oneLine.size())
        return cut + QStringLiteral("…");
    return cut;
}

} // namespace

FailedAnswerLog::FailedAnswerLog(YorbDebugLog& log, Console::Sink console)
{
    m_replaced =
        HttpClient::setFailedAnswerHook([&log, console = std::move(console)](const HttpClient::FailedAnswer& answer) {
            const QString text = line(answer);
            console(QStringLiteral("⚠️ ") + text);
            log.log(YorbDebugLog::Category::error, text);
        });
}

FailedAnswerLog::~FailedAnswerLog()
{
    HttpClient::setFailedAnswerHook(std::move(m_replaced));
}

QString FailedAnswerLog::line(const HttpClient::FailedAnswer& answer)
{
    return QStringLiteral("%1 %2 answered %3: %4")
        .arg(QString::fromLatin1(answer.method), answer.url.toDisplayString(), QString::number(answer.status),
             bodyText(answer));
}

} // namespace kolvi
