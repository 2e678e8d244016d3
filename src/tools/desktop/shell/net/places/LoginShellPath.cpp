#include "tools/desktop/shell/net/places/LoginShellPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kolvi {

namespace {

constexpr int readingMilliseconds = 5000;

// The start-up files that set the search path; a change in any of them is a reason to read again.
QByteArray startFilesState(const QString& home)
{
    static const char* const files[] = {".profile",
                                        ".bash_profile",
                                        ".bash_login",
                                        ".bashrc",
                                        ".zshenv",
                                        ".zprofile",
                                        ".zshrc",
                                        ".zlogin",
                                        ".config/fish/config.fish",
                                        ".config/fish/conf.d"};
    QByteArray state = QFile::encodeName(home);
    for (const char* file : files) {
        struct stat info { };
        const QByteArray path = QFile::encodeName(home + QLatin1Char('/') + QLatin1StringView(file));
        if (::stat(path.constData(), &info) == 0)
            state += QByteArray::number(qint64(info.st_ino)) + ':' + QByteArray::number(qint64(info.st_ctim.tv_sec))
                + '.' + QByteArray::number(qint64(info.st_ctim.tv_nsec)) + ';';
        else
            state += "-;";
    }
    return state;
}

bool isListedShell(const QString& shell)
{
    QFile shells(QStringLiteral("/etc/shells"));
    if (!shells.open(QIODevice::ReadOnly))
        return false;
    while (!shells.atEnd()) {
        if (QString::fromLocal8Bit(shells.readLine()).trimmed() == shell)
            return true;
    }
    return false;
}

QStringList arguments(const QString& shell)
{
    // The csh family takes a login flag only alone: its interactive reading has to do.
    const QString name = QFileInfo(shell).fileName();
    const QString command = QStringLiteral("exec env -0");
    if (name == u"csh" || name == u"tcsh")
        return {QStringLiteral("-i"), QStringLiteral("-c"), command};
    return {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"), command};
}

} // namespace

QString LoginShellPath::userShell()
{
    // The user's shell does not change while the program runs.
    static const QString chosen = [] {
        std::vector<char> buffer(std::size_t{16} * 1024);
        struct passwd entry { };
        struct passwd* found = nullptr;
        const QString shell =
            ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_shell
            ? QFile::decodeName(found->pw_shell)
            : QString();
        return !shell.isEmpty() && isListedShell(shell) && QFileInfo(shell).isExecutable()
            ? shell
            : QStringLiteral("/bin/bash");
    }();
    return chosen;
}

QStringList LoginShellPath::read(const QString& shell, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProgram(shell);
    process.setArguments(arguments(shell));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // No terminal to take over: the program's own stays its own.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(QIODevice::ReadOnly);
    // Blocking, as documented: this runs on a worker thread, never the GUI thread.
    if (!process.waitForStarted(readingMilliseconds))
        return {};
    if (!process.waitForFinished(readingMilliseconds)) {
        // The shell leads a group of its own: whatever its start-up files started goes with it.
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(readingMilliseconds);
        return {};
    }
    // What the start-up files printed comes before the first variable: the last PATH is the shell's.
    const QList<QByteArray> variables = process.readAllStandardOutput().split('\0');
    for (auto variable = variables.crbegin(); variable != variables.crend(); ++variable) {
        if (variable->startsWith("PATH="))
            return QFile::decodeName(variable->mid(5)).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }
    return {};
}

QStringList LoginShellPath::folders(const QProcessEnvironment& environment)
{
    static QMutex mutex;
    static QByteArray readFor;
    static QStringList cached;
    const QMutexLocker locker(&mutex);
    const QString shell = userShell();
    const QByteArray state = startFilesState(QDir::homePath()) + QFile::encodeName(shell);
    if (state != readFor) {
        cached = read(shell, environment);
        readFor = state;
    }
    return cached;
}

} // namespace kolvi
