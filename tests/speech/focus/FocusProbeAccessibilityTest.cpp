/*
 * Runs the probe against a real application: a fixture window lives in its own process and obeys
 * text commands such as "focus search". The fixture class enables the accessibility bus, starts
 * that process and checks its ready answer. Each test then moves the focus by command and has a
 * probe in this process read the focused element or post a paste.
 */
#include "platform/atspi/AccessibilityBus.h"
#include "speech/focus/FocusedTextFieldProbe.h"
#include "support/FinishTask.h"
#include "support/FixtureProcess.h"
#include "support/TestDesktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace kolvi;

namespace {

// The fixture window, started with accessibility off: the test switches the bus on as the
// companion does.
QProcessEnvironment withoutAccessibilityForced()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    return environment;
}

struct FixtureApp : ::testing::Test {
    // Filled late, so a failed check in SetUp starts no process; gtest then skips the test body,
    // and answer() may dereference this unchecked.
    std::optional<test::FixtureProcess> app;

    void SetUp() override
    {
        KOLVI_REQUIRE(Display);
        KOLVI_REQUIRE(Accessibility);
        ASSERT_TRUE(AccessibilityBus::isAvailable());
        ASSERT_TRUE(AccessibilityBus::setEnabled(true));
        app.emplace(QStringLiteral(KOLVI_FOCUS_FIXTURE), QStringList(), withoutAccessibilityForced());
        ASSERT_TRUE(answer(QString()).startsWith(QStringLiteral("ready ")));
    }

    QString answer(const QString& command) { return app->answer(command); }

    void focus(const QString& field)
    {
        // A mismatch is recorded as a failure and ends this helper, but the calling test runs on.
        ASSERT_EQ(answer(QStringLiteral("focus ") + field), QStringLiteral("focused ") + field);
    }

    FocusedElementSnapshot read(FocusedTextFieldProbe& probe) { return test::finish(probe.readFocusedElement()); }
};

} // namespace

TEST_F(FixtureApp, ReportsTheFocusedFieldItsLabelAndSelection)
{
    FocusedTextFieldProbe probe;
    focus(QStringLiteral("search"));
    // Qt exports a line edit's placeholder as its description when it has none of its own.
    EXPECT_EQ(read(probe),
              (FocusedElementSnapshot{{true, std::nullopt, QStringLiteral("Search your notes")}, std::nullopt}));

    focus(QStringLiteral("notes"));
    EXPECT_EQ(
        read(probe),
        (FocusedElementSnapshot{{true, std::nullopt, QStringLiteral("Meeting notes")}, QStringLiteral("buy  milk")}));
}

TEST_F(FixtureApp, AnEditableElementOfferingEditableTextIsATextInput)
{
    FocusedTextFieldProbe probe;
    focus(QStringLiteral("rich"));
    EXPECT_TRUE(read(probe).focusedTextInputInfo.isTextInput);
}

TEST_F(FixtureApp, ReadsNothingFromAPasswordField)
{
    FocusedTextFieldProbe probe;
    focus(QStringLiteral("password"));
    // Puts text where the probe's fallback would find it: the empty snapshot below shows that a
    // password field blocks the primary selection too.
    QGuiApplication::clipboard()->setText(QStringLiteral("hunter2-secret"), QClipboard::Selection);
    EXPECT_EQ(read(probe), FocusedElementSnapshot{});
}

TEST_F(FixtureApp, PastesIntoTheFocusedField)
{
    FocusedTextFieldProbe probe;
    focus(QStringLiteral("search"));
    QGuiApplication::clipboard()->setText(QStringLiteral("dictated words"));
    // The other process handles the keystroke in its own time and then asks this one for the
    // clipboard, so the test polls with events running.
    probe.postPasteKeystroke();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return answer(QStringLiteral("text search")) == QStringLiteral("text search dictated words"); }, 10000));
}
