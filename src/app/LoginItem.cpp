/*
 * Reads and writes the desktop entry that starts the program at login. Nothing is cached: status
 * looks at the file on each call, so it follows edits made by the desktop's own settings.
 * registerItem writes the whole entry anew, which also turns an entry the user had switched off on
 * again.
 */
#include "app/LoginItem.h"

#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>

namespace kolvi {

LoginItem::LoginItem(QString folder, QString program) : m_folder(std::move(folder)), m_program(std::move(program))
{
}

LoginItem LoginItem::mainApp()
{
    return LoginItem(AppPaths::autostartDir(), QCoreApplication::applicationFilePath());
}

QString LoginItem::filePath() const
{
    return m_folder + QStringLiteral("/kolvi.desktop");
}

LoginItem::Status LoginItem::status() const
{
    if (!QFile::exists(filePath()))
        return Status::notRegistered;
    // A user who switched the entry off in the desktop's startup settings keeps it switched off.
    QSettings entry(filePath(), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    // A missing key reads as an empty text, so an entry with neither key counts as enabled.
    const bool hidden = entry.value(QStringLiteral("Hidden")).toString() == QLatin1String("true");
    const bool off = entry.value(QStringLiteral("X-GNOME-Autostart-enabled")).toString() == QLatin1String("false");
    return hidden || off ? Status::disabledByUser : Status::enabled;
}

QString LoginItem::execValue(const QString& program)
{
    // Inside double quotes, '"', '`', '$' and '\' are escaped with a backslash; '%' is doubled as a
    // field code escape.
    QString escaped;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // Doubled after the loop, which adds no '%' of its own: a program at /opt/50%$x becomes
    // "/opt/50%%\$x", quotes included.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool LoginItem::registerItem(QString* error) const
{
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("Couldn't create %1").arg(m_folder);
        return false;
    }
    // The new text goes to a temporary file that replaces the entry only on commit, so a failure
    // leaves an existing entry as it was.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The backslashes of execValue are doubled once more because the file format has its own
    // escape level, undone before the quoting is read: \$ is written as \\$.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Kolvi\n"
                                         "Comment=Desktop AI companion\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(m_program).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
    file.write(entry.toUtf8());
    // A failed write also makes commit fail, so this one check covers both.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kolvi
