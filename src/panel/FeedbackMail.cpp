/*
 * Gathers the version, build number and system name, sets them into a mail body and turns address,
 * subject and body into a mailto link for the opener. openFeedbackMail runs the whole path:
 * currentBuild, body, mailLink, then open. A value that can't be read becomes "unknown" and the
 * mail still goes ahead, while an address that fails the check ends the path with nothing opened.
 */
#include "panel/FeedbackMail.h"

#include "platform/AppConfig.h"
#include "ui/UrlOpener.h"

#include <QFile>
#include <QRegularExpression>

namespace kolvi {

namespace {

QString orUnknown(const std::optional<QString>& value)
{
    return value && !value->isEmpty() ? *value : FeedbackMail::unknown;
}

// An os-release value: quoted or not, with its escapes undone.
QString unquoted(QString value)
{
    value = value.trimmed();
    // The size check keeps a lone quote mark from being taken as both ends of a pair.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    static const QRegularExpression escape(QStringLiteral(R"(\\(.))"));
    // One pass from left to right, so an escaped backslash is not read again as the start of
    // another escape: \\n becomes \n, and \" becomes ".
    return value.replace(escape, QStringLiteral("\\1"));
}

} // namespace

QString FeedbackMail::systemName(const QString& osReleasePath)
{
    QFile file(osReleasePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return unknown;
    // A small file of KEY=value lines; a huge one is not an os-release file.
    const QByteArray contents = file.read(qint64(64) * 1024);
    for (const QByteArray& line : contents.split('\n')) {
        if (line.startsWith("PRETTY_NAME=")) {
            // sizeof counts the closing null, 13 for this 12-character key, so one less lands on
            // the first character of the value.
            const QString name = unquoted(QString::fromUtf8(line.mid(qsizetype(sizeof("PRETTY_NAME=")) - 1)));
            return name.isEmpty() ? unknown : name;
        }
    }
    return unknown;
}

FeedbackMail::Build FeedbackMail::currentBuild(const QString& osReleasePath)
{
    return {orUnknown(AppConfig::value(AppConfig::Version)), orUnknown(AppConfig::value(AppConfig::BuildNumber)),
            systemName(osReleasePath)};
}

QString FeedbackMail::body(const Build& build)
{
    return QStringLiteral("\n\n") + QString(14, QChar(0x2014)) + QStringLiteral("\nKolvi ") + build.version
        + QStringLiteral(" (build ") + build.buildNumber + QStringLiteral(")\n") + build.systemName;
}

std::optional<QUrl> FeedbackMail::mailLink(const QString& address, const QString& subject, const QString& body)
{
    // One address and nothing else: no second recipient, header or query of its own.
    static const QRegularExpression plainAddress(QStringLiteral(R"(^[^\s@?&#,;:/<>"]+@[^\s@?&#,;:/<>"]+$)"));
    if (!plainAddress.match(address).hasMatch())
        return std::nullopt;
    // Encoding each part keeps its & or ? from starting a new field: a subject "A & B" becomes
    // A%20%26%20B. The address keeps its @ as it is.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(address, "@")
        + "?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    const QUrl link = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    return link;
}

void FeedbackMail::openFeedbackMail(const QString& subject, UrlOpener& opener)
{
    const std::optional<QUrl> link =
        mailLink(AppConfig::value(AppConfig::SupportEmail, QString()), subject, body(currentBuild()));
    if (link)
        opener.open(*link);
}

} // namespace kolvi
