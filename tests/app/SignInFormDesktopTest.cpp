// The sign-in form of the real program as a screen reader meets it on the accessibility bus.
#include "ProgramSurface.h"
#include "SignedInProgram.h"

#include "platform/atspi/AccessibilityBus.h"
#include "support/TestDesktop.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace kolvi::test;

namespace {

// The shown field of the program with that role whose accessible name is name; null when none came.
std::unique_ptr<UiElement> waitForField(qint64 processId, const QString& role, const QString& name)
{
    std::unique_ptr<UiElement> found;
    (void)QTest::qWaitFor(
        [&] {
            found = programElementWhere(
                processId, [&](const UiElement& element) { return element.role() == role && element.title() == name; });
            return found != nullptr;
        },
        20'000);
    return found;
}

} // namespace

// Each field is named by its placeholder, in both modes of the form, and an error that names a
// file reads as it is written: the whole path, and no invisible characters between its letters.
TEST(SignInForm, ItsFieldsAreNamedAndItsErrorReadsAsWrittenOnTheAccessibilityBus)
{
    KOLVI_REQUIRE(Display);
    KOLVI_REQUIRE(SessionBus);
    KOLVI_REQUIRE(Accessibility);
    ASSERT_TRUE(AccessibilityBus::setEnabled(true));
    SignedInProgram user;
    QProcessEnvironment unconfigured;
    unconfigured.insert(QStringLiteral("KOLVI_BackendProjectURL"), QString());
    const std::optional<QString> failed = user.startSignedOut(QStringLiteral(KOLVI_PROGRAM), unconfigured);
    ASSERT_FALSE(failed) << failed->toStdString();
    const qint64 pid = user.program().processId();
    ASSERT_TRUE(waitForProgramElement(pid, QStringLiteral("Sign in to continue")))
        << describeProgramSurface(pid).toStdString();

    std::unique_ptr<UiElement> email = waitForField(pid, QStringLiteral("AXTextField"), QStringLiteral("Email"));
    std::unique_ptr<UiElement> password = waitForField(pid, UiElement::passwordFieldRole, QStringLiteral("Password"));
    ASSERT_TRUE(email && password) << describeProgramSurface(pid).toStdString();

    ASSERT_TRUE(email->setText(SignedInProgram::email) && password->setText(SignedInProgram::password));
    std::unique_ptr<UiElement> signIn = waitForProgramElement(pid, QStringLiteral("Sign In"));
    ASSERT_TRUE(signIn && pressUntilTaken(*signIn));
    const QString message = QStringLiteral("Kolvi is not configured: set BackendProjectURL in ")
        + user.configFile(QStringLiteral("deployment.conf"))
        + QStringLiteral(" or the environment variable KOLVI_BackendProjectURL.");
    EXPECT_TRUE(waitForProgramElement(pid, message)) << describeProgramSurface(pid).toStdString();

    std::unique_ptr<UiElement> signUp = waitForProgramElement(pid, QStringLiteral("Sign Up"));
    ASSERT_TRUE(signUp && pressUntilTaken(*signUp));
    ASSERT_TRUE(waitForProgramElement(pid, QStringLiteral("Create your account")));
    EXPECT_TRUE(waitForField(pid, QStringLiteral("AXTextField"), QStringLiteral("Email")));
    EXPECT_TRUE(waitForField(pid, UiElement::passwordFieldRole, QStringLiteral("Password")))
        << describeProgramSurface(pid).toStdString();
}
