#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString scriptsFolder = QStringLiteral(KOLVI_SOURCE_DIR "/scripts");

// Stand-ins, first on the PATH, for the programs the scripts start, install or build with: each
// notes in the file ranBy that it ran, and fails.
QProcessEnvironment withStandIns(const QTemporaryDir& folder, const QString& ranBy)
{
    for (const char* program : {"xvfb-run", "dbus-run-session", "Xvfb", "pulseaudio", "gnome-keyring-daemon",
                                "xcompmgr", "xrandr", "cmake", "ctest", "ninja", "apt-get", "sudo", "dpkg-query", "git",
                                "clang-format", "clang-tidy", "clang++", "bwrap", "strace"}) {
        QFile standIn(folder.filePath(QLatin1String(program)));
        standIn.open(QIODevice::WriteOnly);
        standIn.write("#!/bin/sh\necho \"$0 $*\" >> '" + QFile::encodeName(ranBy) + "'\nexit 1\n");
        standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), folder.path() + QLatin1Char(':') + environment.value("PATH"));
    return environment;
}

} // namespace

// Every script, given --help or -h, prints how it is used and what it does, and ends, starting
// nothing: no desktop, installer, build or check. scripts/test-desktop once started its desktop and
// ran "--help" in it as the command, and most scripts took the word for an argument of their own.
TEST(Scripts, GivenHelpEachSaysHowItIsUsedAndStartsNothing)
{
    QTemporaryDir standIns;
    const QString ranBy = standIns.filePath(QStringLiteral("ran"));
    const QProcessEnvironment environment = withStandIns(standIns, ranBy);
    // What the usage must say besides, where a script has more to tell.
    const QMap<QString, QStringList> telling{
        {QStringLiteral("test-desktop"),
         {QStringLiteral("Xvfb"), QStringLiteral("two monitors"), QStringLiteral("D-Bus session"),
          QStringLiteral("accessibility bus"), QStringLiteral("keyring"), QStringLiteral("Pulse server"),
          QStringLiteral("pipe-source microphone"), QStringLiteral("$KOLVI_TEST_MIC_FIFO"),
          QStringLiteral("scripts/clean-home"), QStringLiteral("fresh home")}},
        {QStringLiteral("run"),
         {QStringLiteral("ProxyBaseURL"), QStringLiteral("BackendProjectURL"), QStringLiteral("BackendAnonKey"),
          QStringLiteral("deployment.conf"), QStringLiteral("KOLVI_")}},
    };
    QStringList scripts;
    for (QDirIterator found(scriptsFolder, QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
         found.hasNext();)
        scripts << QDir(scriptsFolder).relativeFilePath(found.next());
    scripts.sort();
    ASSERT_TRUE(scripts.contains(QStringLiteral("test-desktop"))) << scripts.join(' ').toStdString();
    for (const QString& script : scripts) {
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            SCOPED_TRACE((script + QLatin1Char(' ') + option).toStdString());
            QProcess run;
            run.setProcessEnvironment(environment);
            run.start(QDir(scriptsFolder).filePath(script), {option});
            // A script that starts anything takes far longer; one that prints ends at once.
            ASSERT_TRUE(run.waitForFinished(20'000));
            const QString usage = QString::fromLocal8Bit(run.readAllStandardOutput());
            EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
            EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: scripts/") + script + QLatin1Char(' '))
                        || usage.startsWith(QStringLiteral("Usage: scripts/") + script + QLatin1Char('\n')))
                << usage.toStdString();
            for (const QString& told : telling.value(script))
                EXPECT_TRUE(usage.contains(told)) << told.toStdString() << "\n" << usage.toStdString();
            QFile ran(ranBy);
            if (ran.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "started: " << ran.readAll().toStdString();
                ran.remove();
            }
        }
    }
}
