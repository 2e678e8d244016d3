#include "tools/desktop/shell/net/handover/RunnableContent.h"

#include <QFile>
#include <QMimeDatabase>

#include <algorithm>

namespace kolvi {

namespace {

// The content types whose handlers run what they open, with every type derived from one of them:
// programs of this system and of Windows, launchers, scripts, AppImages, and the packages and
// archives that install or run a program.
const QStringList& runnableTypes()
{
    static const QStringList types{
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-ne-executable"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-lua"),
        QStringLiteral("text/tcl"),
        QStringLiteral("text/vbscript"),
        QStringLiteral("application/x-python-bytecode"),
        QStringLiteral("application/x-java"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/vnd.snap"),
        QStringLiteral("application/vnd.flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"),
    };
    return types;
}

bool runs(const QMimeType& type)
{
    // JSON derives from JavaScript, and so from the programs: its documents are data.
    if (type.inherits(QStringLiteral("application/json")))
        return false;
    const QStringList& types = runnableTypes();
    return std::any_of(types.begin(), types.end(), [&](const QString& runnable) { return type.inherits(runnable); });
}

} // namespace

bool RunnableContent::isRunnable(int file, const QString& name)
{
    QFile opened;
    if (!opened.open(file, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return true;
    const QMimeDatabase types;
    const QList<QMimeType> byName = types.mimeTypesForFileName(name);
    // A script names its interpreter, whichever it is.
    return opened.peek(2) == "#!" || runs(types.mimeTypeForData(&opened))
        || std::any_of(byName.begin(), byName.end(), &runs);
}

} // namespace kolvi
