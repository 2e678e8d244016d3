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

// Starts the first settings program of the list that is installed.
void openFirstAvailable(std::initializer_list<QStringList> commands)
{
    for (const QStringList& command : commands) {
        const QString program = QStandardPaths::findExecutable(command.first());
        if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1)))
            return;
    }
}

} // namespace

void WindowPositionManager::openAccessibilitySettings()
{
    openFirstAvailable({{QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")},
                        {QStringLiteral("systemsettings"), QStringLiteral("kcm_access")},
                        {QStringLiteral("xfce4-accessibility-settings")}});
}

void WindowPositionManager::openScreenRecordingSettings()
{
    openFirstAvailable({{QStringLiteral("gnome-control-center"), QStringLiteral("privacy")},
                        {QStringLiteral("systemsettings")}});
}

void WindowPositionManager::revealAppInFinder()
{
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QDesktopServices::openUrl(QUrl::fromLocalFile(self.absolutePath()));
}

} // namespace kolvi
