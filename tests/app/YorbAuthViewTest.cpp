/*
 * Runs the sign-in form against a real AuthManager whose backend client is a fake, so a click
 * travels from the view through the manager to lists of sign-ins and sign-ups that the tests read
 * back. Fields are filled by setting their text, and replies and errors arrive over the event
 * loop, so tests wait for a result or deliver posted events before they check. The error tests
 * also compare the message on screen with the lines it is wrapped into, measured with the label's
 * own font and width.
 */
#include "panel/YorbAuthView.h"
#include "FakeBackendAuthClient.h"
#include "ShellTestEnvironment.h"
#include "core/AuthManager.h"
#include "glass/TestPanelGlass.h"
#include "panel/kit/WrappedTextLabel.h"
#include "support/FakeClock.h"
#include "ui/SubmitButton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace kolvi;

namespace {

// Members are built in the order they stand here, and each leans on earlier ones: the manager
// takes the client, the glass takes the clock, the view takes the manager and the glass. The view
// comes last so that it is destroyed first, while all it refers to still exists.
class YorbAuthViewTest : public ::testing::Test {
protected:
    test::ShellTestEnvironment environment;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, Clock::system()};
    int dismissals = 0;
    test::FakeClock clock;
    test::TestPanelGlass glass{clock};
    YorbAuthView view{auth, [this] { ++dismissals; }, glass.glass()};

    // Finds children by object name, so renaming a widget in the view breaks the tests. An unknown
    // name gives null, which the callers don't check.
    QLineEdit* field(const char* name) { return view.findChild<QLineEdit*>(QLatin1String(name)); }
    SubmitButton* submit() { return view.findChild<SubmitButton*>(QStringLiteral("submitButton")); }
    QAbstractButton* button(const char* name) { return view.findChild<QAbstractButton*>(QLatin1String(name)); }
    QLabel* label(const char* name) { return view.findChild<QLabel*>(QLatin1String(name)); }
    void type(const QString& email, const QString& password)
    {
        field("emailField")->setText(email);
        field("passwordField")->setText(password);
    }
    // Needs a valid form, because an unclickable submit button would send nothing and the wait
    // would run out. The failure is taken back once the error has arrived, so a later request
    // succeeds unless it is set again.
    void failNextRequest(const QString& message)
    {
        client.failure = authError(message);
        QTest::mouseClick(submit(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return auth.errorMessage().has_value(); }));
        client.failure.reset();
    }
};

// The address must hold something other than white space, and the password at least six characters
// as a reader counts them.
TEST_F(YorbAuthViewTest, ValidatesAddressAndPasswordLocally)
{
    struct Case {
        QString email;
        QString password;
        bool valid;
    };
    // A family emoji: one grapheme of seven code points joined by zero-width joiners.
    const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // The family emoji is 11 UTF-16 units (four pairs and three joiners), so five of them make 55
    // units and 35 code points but only five characters: counting either of the others would
    // accept that password.
    const Case cases[] = {
        {QStringLiteral("a@b.c"), QStringLiteral("12345"), false}, // five characters
        {QStringLiteral("a@b.c"), QStringLiteral("123456"), true},
        {QStringLiteral("   \n "), QStringLiteral("123456789"), false}, // blank address
        {QStringLiteral("x"), QStringLiteral("      "), true}, // six spaces, no '@' test
        {QStringLiteral("x"), QStringLiteral("😀😀😀😀😀😀"), true}, // six emoji are six characters
        {QStringLiteral("x"), family.repeated(5), false}, // five graphemes, many code units
        {QString(), QString(), false},
    };
    for (const Case& c : cases) {
        type(c.email, c.password);
        EXPECT_EQ(view.isFormValid(), c.valid) << c.email.toStdString() << " / " << c.password.toStdString();
        // The button has to follow each edit, in both directions, as the cases switch between
        // valid and invalid.
        EXPECT_EQ(submit()->isClickable(), c.valid);
    }
}

TEST_F(YorbAuthViewTest, DisabledSubmitIgnoresClicksButKeepsThePointingHand)
{
    type(QStringLiteral("a@b.c"), QStringLiteral("123"));
    QTest::mouseClick(submit(), Qt::LeftButton);
    // Delivers whatever the click may have queued, so that the empty list below isn't just read
    // too early.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(client.signIns.isEmpty());
    EXPECT_EQ(submit()->cursor().shape(), Qt::PointingHandCursor);
    // The widget stays enabled for Qt; it is the button's own clickable state that refuses the
    // click.
    EXPECT_TRUE(submit()->isEnabled());
}

TEST_F(YorbAuthViewTest, SendsTheTrimmedAddressAndThePasswordAsTyped)
{
    // White space around the address is dropped, while the password keeps its spaces at both ends,
    // since they are part of it.
    type(QStringLiteral("  me@example.com\n"), QStringLiteral(" pass word "));
    QTest::mouseClick(submit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return auth.isSignedIn(); }));
    ASSERT_EQ(client.signIns.size(), 1);
    EXPECT_EQ(client.signIns[0].first, QStringLiteral("me@example.com"));
    EXPECT_EQ(client.signIns[0].second, QStringLiteral(" pass word "));

    // In sign-up mode the same button creates an account.
    QTest::mouseClick(button("modeSwitch"), Qt::LeftButton);
    EXPECT_EQ(submit()->text(), QStringLiteral("Create Account"));
    // Nothing is typed again: the fields keep their text over the switch, so the same address goes
    // out as a sign-up.
    QTest::mouseClick(submit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.signUps.size() == 1; }));
    EXPECT_EQ(client.signUps[0].first, QStringLiteral("me@example.com"));
}

TEST_F(YorbAuthViewTest, ReturnInAFieldSendsNothing)
{
    // The form is valid, so only the keys' handling can keep a request from going out. Both the
    // main Return and the keypad's Enter are tried, one in each field.
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    QTest::keyClick(field("passwordField"), Qt::Key_Return);
    QTest::keyClick(field("emailField"), Qt::Key_Enter);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(client.signIns.isEmpty());
}

TEST_F(YorbAuthViewTest, ErrorLineStaysWhileEditingAndGoesWithAModeSwitch)
{
    // isVisible() is false for any child of a hidden window, so the error line can only be checked
    // on a shown view.
    view.show();
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    failNextRequest(QStringLiteral("Invalid email or password."));
    EXPECT_TRUE(label("errorLine")->isVisible());
    EXPECT_EQ(label("errorLine")->text(), QStringLiteral("Invalid email or password."));

    field("emailField")->setText(QStringLiteral("other@b.c"));
    EXPECT_TRUE(label("errorLine")->isVisible());

    QTest::mouseClick(button("modeSwitch"), Qt::LeftButton);
    EXPECT_FALSE(label("errorLine")->isVisible());
    // The switch clears the error in the manager too, not just its label, while both fields keep
    // their text.
    EXPECT_FALSE(auth.errorMessage().has_value());
    EXPECT_TRUE(view.isSignUpMode());
    EXPECT_EQ(label("subtitle")->text(), QStringLiteral("Create your account"));
    EXPECT_EQ(view.emailInput(), QStringLiteral("other@b.c"));
    EXPECT_EQ(view.passwordInput(), QStringLiteral("123456"));

    // A later failure shows again.
    failNextRequest(QStringLiteral("An account with this email already exists."));
    EXPECT_TRUE(label("errorLine")->isVisible());
}

// What a screen reader reads of a label.
QString accessibleName(QWidget* widget)
{
    // A widget without an accessible interface gives an empty name, which fails the comparison
    // instead of crashing.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// An error naming a file reads as it is written, and shows every word of it: a path that fits on a
// line stays whole on one, wherever it falls along the line.
TEST_F(YorbAuthViewTest, AnErrorNamingAFileReadsAsWrittenAndKeepsAPathThatFitsOnOneLine)
{
    view.show();
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    const QString path = QStringLiteral("/home/some-one/.config/Yorb/deployment.conf");
    // The three beginnings put the path after 10, 35 and 47 characters, so it meets the line's end
    // at different places.
    for (const QString& before : {QStringLiteral("Set it in"), QStringLiteral("Kolvi is not configured: set it in"),
                                  QStringLiteral("Kolvi is not configured: set BackendAnonKey in")}) {
        SCOPED_TRACE(before.toStdString());
        const QString message = before + u' ' + path + QStringLiteral(" or the environment.");
        failNextRequest(message);
        QLabel* line = label("errorLine");
        EXPECT_EQ(line->text().toStdString(), message.toStdString());
        EXPECT_EQ(accessibleName(line).toStdString(), message.toStdString());
        const QStringList lines = WrappedTextLabel::wrappedLines(message, line->font(), line->contentsRect().width());
        EXPECT_GT(lines.size(), 1);
        EXPECT_TRUE(std::ranges::any_of(lines, [&](const QString& shown) { return shown.contains(path); }))
            << lines.join(QLatin1Char('|')).toStdString();
        // Joined by single spaces, the lines give back the message exactly: each break replaced
        // one space, and nothing was added or lost.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), message);
    }
}

// A path wider than the form wraps onto the next lines, every character of it shown inside the
// form's width and within the line's height, none of it cut out.
TEST_F(YorbAuthViewTest, AFilePathWiderThanTheFormWrapsWithNothingCutOut)
{
    view.show();
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    const QString path = QStringLiteral("/home/someone-with-a-long-name/.var/app/io.kolvi.Kolvi/config/Yorb/"
                                        "a-settings-file-with-a-name-longer-than-the-form-is-wide.conf");
    const QString message =
        QStringLiteral("Kolvi is not configured: set it in ") + path + QStringLiteral(" or the environment.");
    failNextRequest(message);
    QLabel* line = label("errorLine");
    EXPECT_EQ(line->text().toStdString(), message.toStdString());
    EXPECT_EQ(accessibleName(line).toStdString(), message.toStdString());
    const QStringList lines = WrappedTextLabel::wrappedLines(message, line->font(), line->contentsRect().width());
    const QFontMetricsF metrics(line->font());
    for (const QString& shown : lines)
        EXPECT_LE(metrics.horizontalAdvance(shown), line->contentsRect().width()) << shown.toStdString();
    QString together = lines.join(QString());
    // A break inside the path has no space to stand for, so both sides are compared without
    // spaces. The message is copied first because remove() changes the string it is called on.
    EXPECT_EQ(together.remove(u' '), QString(message).remove(u' ')) << lines.join(QLatin1Char('|')).toStdString();
    // The label must have grown with its text, or the last lines would lie outside it.
    EXPECT_GE(line->height(), double(lines.size()) * metrics.lineSpacing());
}

TEST_F(YorbAuthViewTest, CloseOnlyAsksToDismissThePanel)
{
    // The text is typed first to show that closing leaves the form as it was: the view calls its
    // callback once and resets nothing.
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    QTest::mouseClick(button("closeButton"), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(view.emailInput(), QStringLiteral("a@b.c"));
    EXPECT_FALSE(view.isSignUpMode());
}

} // namespace
