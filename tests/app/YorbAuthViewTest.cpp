#include "panel/YorbAuthView.h"
#include "FakeBackendAuthClient.h"
#include "ShellTestEnvironment.h"
#include "core/AuthManager.h"
#include "glass/TestPanelGlass.h"
#include "support/FakeClock.h"
#include "ui/SubmitButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>

using namespace kolvi;

namespace {

class YorbAuthViewTest : public ::testing::Test {
protected:
    test::ShellTestEnvironment environment;
    test::FakeBackendAuthClient client;
    AuthManager auth{client, std::nullopt, Clock::system()};
    int dismissals = 0;
    test::FakeClock clock;
    test::TestPanelGlass glass{clock};
    YorbAuthView view{auth, [this] { ++dismissals; }, glass.glass()};

    QLineEdit* field(const char* name) { return view.findChild<QLineEdit*>(QLatin1String(name)); }
    SubmitButton* submit() { return view.findChild<SubmitButton*>(QStringLiteral("submitButton")); }
    QAbstractButton* button(const char* name) { return view.findChild<QAbstractButton*>(QLatin1String(name)); }
    QLabel* label(const char* name) { return view.findChild<QLabel*>(QLatin1String(name)); }
    void type(const QString& email, const QString& password)
    {
        field("emailField")->setText(email);
        field("passwordField")->setText(password);
    }
    void failNextRequest(const QString& message)
    {
        client.failure = authError(message);
        QTest::mouseClick(submit(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return auth.errorMessage().has_value(); }));
        client.failure.reset();
    }
};

TEST_F(YorbAuthViewTest, ValidatesAddressAndPasswordLocally)
{
    struct Case {
        QString email;
        QString password;
        bool valid;
    };
    // A family emoji: one grapheme of seven code points joined by zero-width joiners.
    const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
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
        EXPECT_EQ(submit()->isClickable(), c.valid);
    }
}

TEST_F(YorbAuthViewTest, DisabledSubmitIgnoresClicksButKeepsThePointingHand)
{
    type(QStringLiteral("a@b.c"), QStringLiteral("123"));
    QTest::mouseClick(submit(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(client.signIns.isEmpty());
    EXPECT_EQ(submit()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(submit()->isEnabled());
}

TEST_F(YorbAuthViewTest, SendsTheTrimmedAddressAndThePasswordAsTyped)
{
    type(QStringLiteral("  me@example.com\n"), QStringLiteral(" pass word "));
    QTest::mouseClick(submit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return auth.isSignedIn(); }));
    ASSERT_EQ(client.signIns.size(), 1);
    EXPECT_EQ(client.signIns[0].first, QStringLiteral("me@example.com"));
    EXPECT_EQ(client.signIns[0].second, QStringLiteral(" pass word "));

    // In sign-up mode the same button creates an account.
    QTest::mouseClick(button("modeSwitch"), Qt::LeftButton);
    EXPECT_EQ(submit()->text(), QStringLiteral("Create Account"));
    QTest::mouseClick(submit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.signUps.size() == 1; }));
    EXPECT_EQ(client.signUps[0].first, QStringLiteral("me@example.com"));
}

TEST_F(YorbAuthViewTest, ReturnInAFieldSendsNothing)
{
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    QTest::keyClick(field("passwordField"), Qt::Key_Return);
    QTest::keyClick(field("emailField"), Qt::Key_Enter);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(client.signIns.isEmpty());
}

TEST_F(YorbAuthViewTest, ErrorLineStaysWhileEditingAndGoesWithAModeSwitch)
{
    view.show();
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    failNextRequest(QStringLiteral("Invalid email or password."));
    EXPECT_TRUE(label("errorLine")->isVisible());
    EXPECT_EQ(label("errorLine")->text(), QStringLiteral("Invalid email or password."));

    field("emailField")->setText(QStringLiteral("other@b.c"));
    EXPECT_TRUE(label("errorLine")->isVisible());

    QTest::mouseClick(button("modeSwitch"), Qt::LeftButton);
    EXPECT_FALSE(label("errorLine")->isVisible());
    EXPECT_FALSE(auth.errorMessage().has_value());
    EXPECT_TRUE(view.isSignUpMode());
    EXPECT_EQ(label("subtitle")->text(), QStringLiteral("Create your account"));
    EXPECT_EQ(view.emailInput(), QStringLiteral("other@b.c"));
    EXPECT_EQ(view.passwordInput(), QStringLiteral("123456"));

    // A later failure shows again.
    failNextRequest(QStringLiteral("An account with this email already exists."));
    EXPECT_TRUE(label("errorLine")->isVisible());
}

// The lines a label shows its text in, as its word wrap breaks them, without invisible characters.
QStringList shownLines(const QLabel& label)
{
    QTextLayout layout(label.text(), label.font());
    QTextOption option(label.alignment());
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        lines.append(label.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed());
    }
    layout.endLayout();
    return lines;
}

TEST_F(YorbAuthViewTest, AFilePathInTheErrorLineIsNeverBrokenAcrossLines)
{
    view.show();
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    const QString path = QStringLiteral("/home/some-one/.config/Yorb/deployment.conf");
    // The path at several places along a line.
    for (const QString& before : {QStringLiteral("Set it in"), QStringLiteral("Kolvi is not configured: set it in"),
                                  QStringLiteral("Kolvi is not configured: set BackendAnonKey in")}) {
        SCOPED_TRACE(before.toStdString());
        failNextRequest(before + u' ' + path + QStringLiteral(" or the environment."));
        const QStringList lines = shownLines(*label("errorLine"));
        EXPECT_GT(lines.size(), 1);
        EXPECT_TRUE(std::ranges::any_of(lines, [&](const QString& line) { return line.contains(path); }))
            << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines.join(QLatin1Char(' ')), before + u' ' + path + QStringLiteral(" or the environment."));
    }
}

TEST_F(YorbAuthViewTest, AFilePathWiderThanTheFormKeepsItsFileNameAndStaysInsideTheLine)
{
    view.show();
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    const QString path = QStringLiteral("/home/someone-with-a-long-name/.var/app/io.kolvi.Kolvi/config/Yorb/"
                                        "deployment.conf");
    failNextRequest(QStringLiteral("Kolvi is not configured: set it in ") + path
                    + QStringLiteral(" or the environment."));
    const QLabel& line = *label("errorLine");
    const QStringList lines = shownLines(line);
    const QFontMetricsF metrics(line.font());
    const auto shownPath = std::ranges::find_if(lines, [](const QString& text) { return text.startsWith(u'/'); });
    ASSERT_NE(shownPath, lines.end()) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shownPath->startsWith(QStringLiteral("/home/")));
    EXPECT_TRUE(shownPath->endsWith(QStringLiteral("/deployment.conf"))) << shownPath->toStdString();
    EXPECT_TRUE(shownPath->contains(QStringLiteral("…")));
    for (const QString& text : lines)
        EXPECT_LE(metrics.horizontalAdvance(text), line.contentsRect().width()) << text.toStdString();
}

TEST_F(YorbAuthViewTest, CloseOnlyAsksToDismissThePanel)
{
    type(QStringLiteral("a@b.c"), QStringLiteral("123456"));
    QTest::mouseClick(button("closeButton"), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(view.emailInput(), QStringLiteral("a@b.c"));
    EXPECT_FALSE(view.isSignUpMode());
}

} // namespace
