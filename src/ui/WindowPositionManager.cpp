/*
 * Starts a desktop settings program from a fixed list of commands, or opens the folder of the
 * running executable. The three settings methods differ only in their lists: each entry is a
 * program followed by its arguments, and the order of entries is the order of preference.
 */
#include "ui/WindowPositionManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <initializer_list>

namespace kolvi {

namespace {

// Starts the first settings program of the list that is installed; false when none started.
bool openFirstAvailable(std::initializer_list<QStringList> commands)
{
    for (const QStringList& command : commands) {
        // findExecutable searches the PATH and returns an empty string for a program that is
        // absent. An installed program that fails to start also passes the turn to the next entry.
        const QString program = QStandardPaths::findExecutable(command.first());
        // mid(1) drops the program name; for a one-word command it is empty and the program starts
        // without arguments.
        if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1)))
            return true;
    }
    return false;
}

} // namespace

bool WindowPositionManager::openMicrophoneSettings()
{
    return openFirstAvailable({{QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
                               {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
                               {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")}});
}

bool WindowPositionManager::openAccessibilitySettings()
{
    return openFirstAvailable({{QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")},
                               {QStringLiteral("systemsettings"), QStringLiteral("kcm_access")},
                               {QStringLiteral("xfce4-accessibility-settings")}});
}

bool WindowPositionManager::openScreenRecordingSettings()
{
    return openFirstAvailable(
        {{QStringLiteral("gnome-control-center"), QStringLiteral("privacy")}, {QStringLiteral("systemsettings")}});
}

void WindowPositionManager::revealAppInFinder()
{
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QDesktopServices::openUrl(QUrl::fromLocalFile(self.absolutePath()));
}

} // namespace kolvi
