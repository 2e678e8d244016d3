// The program as `cmake --install` puts it into a prefix of its own, run from there and signed in
// against the loopback stand-ins of its services.
#include "ProgramSurface.h"
#include "SignedInProgram.h"

#include "platform/atspi/AccessibilityBus.h"
#include "support/TestDesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

namespace {

// The libraries of the program's own the dynamic loader opened for the process, as its log of the
// files it loaded (LD_DEBUG=files) names them: file name → where it was found.
QMap<QString, QString> ownLibrariesLoaded(const QString& loaderLog)
{
    QFile log(loaderLog);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> loaded;
    static const QRegularExpression opened(QStringLiteral(R"(file=(\S*/(kolvi-[a-z-]+\.so)) \[0\];\s+dynamically)"));
    for (QRegularExpressionMatchIterator found = opened.globalMatch(QString::fromLocal8Bit(log.readAll()));
         found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        loaded.insert(match.captured(2), match.captured(1));
    }
    return loaded;
}

} // namespace

// Installed into a temporary prefix, the program finds the libraries it opens when first needed
// beside itself, in the prefix: the user signs in through its form (the network), the setup checks
// the microphone (the sound) and the wallpaper's tint reads the desktop's settings, and nothing is
// said to be unavailable. The program once looked for them where the build had made them, so a
// moved, copied or installed program lost them.
TEST(InstalledProgram, RunsFromItsPrefixWithTheLibrariesBesideItAndSignsIn)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    // The form is filled in and pressed from outside, as a screen reader would.
    KOLVI_REQUIRE(Accessibility);
    ASSERT_TRUE(AccessibilityBus::setEnabled(true));
    QTemporaryDir prefix;
    QProcess install;
    install.start(
        QStringLiteral(KOLVI_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(KOLVI_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
    // Copying the program and its libraries: seconds on a busy machine.
    ASSERT_TRUE(install.waitForFinished(120'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    QTemporaryDir loaderLogs;
    QProcessEnvironment loaderLog;
    loaderLog.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    loaderLog.insert(QStringLiteral("LD_DEBUG_OUTPUT"), loaderLogs.filePath(QStringLiteral("loaded")));
    SignedInProgram user;
    const QString program = QDir(prefix.path()).filePath(QStringLiteral(KOLVI_INSTALLED_PROGRAM));
    std::optional<QString> failed = user.startSignedOut(program, loaderLog);
    ASSERT_FALSE(failed) << failed->toStdString();
    const qint64 pid = user.program().processId();

    std::unique_ptr<UiElement> email = programElementWhere(
        pid, [](const UiElement& element) { return element.role() == QLatin1String("AXTextField"); });
    std::unique_ptr<UiElement> password = programElementWhere(
        pid, [](const UiElement& element) { return element.role() == UiElement::passwordFieldRole; });
    ASSERT_TRUE(email && password) << describeProgramSurface(pid).toStdString();
    ASSERT_TRUE(email->setText(SignedInProgram::email) && password->setText(SignedInProgram::password));
    std::unique_ptr<UiElement> signIn = waitForProgramElement(pid, QStringLiteral("Sign In"));
    ASSERT_TRUE(signIn && pressUntilTaken(*signIn));
    EXPECT_TRUE(waitForProgramElement(pid, QStringLiteral("Welcome to Kolvi.")))
        << describeProgramSurface(pid).toStdString() << "\n"
        << user.output().toStdString();

    const QString libraries = QDir(prefix.path()).filePath(QStringLiteral(KOLVI_INSTALLED_LIBRARIES));
    const QString log = loaderLogs.filePath(QStringLiteral("loaded.%1").arg(pid));
    const QStringList needed{QStringLiteral("kolvi-network.so"), QStringLiteral("kolvi-media.so"),
                             QStringLiteral("kolvi-desktop-settings.so")};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QMap<QString, QString> loaded = ownLibrariesLoaded(log);
            return std::all_of(needed.begin(), needed.end(),
                               [&](const QString& name) { return loaded.contains(name); });
        },
        20'000))
        << QStringList(ownLibrariesLoaded(log).keys()).join(' ').toStdString();
    const QMap<QString, QString> loaded = ownLibrariesLoaded(log);
    for (auto library = loaded.begin(); library != loaded.end(); ++library)
        EXPECT_EQ(library.value().toStdString(), QDir(libraries).filePath(library.key()).toStdString());
    EXPECT_FALSE(user.output().contains(QStringLiteral(" unavailable"))) << user.output().toStdString();
}
