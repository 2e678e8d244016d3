/*
 * Drives the form for publishing a skill through the library view, from typing and picking a
 * category to the request that goes out and the state shown afterwards. The fixture opens the form
 * in its constructor, so each test starts with it on screen and empty. Replies come from routes
 * set on a test library, which have to be in place before a submission starts. Submissions run
 * asynchronously, so tests wait on the shared state before they look at the outcome.
 */
#include "panel/library/SkillPublishForm.h"
#include "panel/kit/CapsuleButton.h"
#include "panel/kit/CategoryPicker.h"
#include "panel/library/SkillsLibraryTestSupport.h"
#include "panel/library/YorbSkillsLibraryView.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kolvi::test {
namespace {

class SkillPublishFormTest : public SkillsLibraryTest {
protected:
    // Uses EXPECT because a fatal assertion returns from its function, which a constructor does
    // not allow.
    SkillPublishFormTest()
    {
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.createButton()->click();
    }
    SkillPublishForm* form() const { return view.publishForm(); }
    void type(const QString& name, const QString& instructions)
    {
        // Cleared first because typed keys are added to the text already there, while setPlainText
        // replaces everything.
        form()->nameField()->clear();
        QTest::keyClicks(form()->nameField(), name);
        form()->instructionsField()->setPlainText(instructions);
    }
    // Opens the category list and clicks the category in it, as a person picks one.
    void pick(const QString& category)
    {
        CategoryPicker* picker = form()->categoryPicker();
        picker->button()->click();
        for (CapsuleButton* option : picker->options()) {
            if (option->text() == category)
                option->click();
        }
        // Also catches a category missing from the list, in which case nothing was clicked.
        EXPECT_EQ(picker->current(), category);
    }
    // A point near the form's corner, which lies on the backdrop around the card.
    void clickBackdrop() { QTest::mouseClick(form(), Qt::LeftButton, {}, QPoint(6, 6)); }
    QJsonObject sent() const
    {
        // Reads the latest request, so at least one must have arrived before this is called.
        return QJsonDocument::fromJson(library.requestsTo(QStringLiteral("/skills")).last().body).object();
    }

    // The members it is built from belong to the base class, so they exist before the view and
    // outlive it.
    YorbSkillsLibraryView view{state, [] {}, folder.clock};
};

TEST_F(SkillPublishFormTest, SubmittingNeedsANameAndInstructionsBeyondWhiteSpace)
{
    ASSERT_TRUE(form()->isVisible());
    EXPECT_EQ(form()->title()->text(), QStringLiteral("Create a skill"));
    struct Case {
        QString name;
        QString instructions;
        bool submittable;
    };
    // The valid case has to stay last, because the submission below sends what it leaves in the
    // fields.
    const QList<Case> cases{{QString(), QStringLiteral("Do it."), false},
                            {QStringLiteral("   "), QStringLiteral("Do it."), false},
                            {QStringLiteral("Roaster"), QStringLiteral("\n"), false},
                            {QStringLiteral("Roaster"), QStringLiteral(" \n\t"), false},
                            {QStringLiteral(" Roaster "), QStringLiteral("\nDo it."), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.instructions.toStdString());
        type(c.name, c.instructions);
        EXPECT_EQ(form()->submitButton()->isEnabled(), c.submittable);
    }

    library.route("POST", "/skills", Response::json(201, "{}"));
    pick(QStringLiteral("Design"));
    QTest::keyClick(form()->nameField(), Qt::Key_Return);
    EXPECT_TRUE(library.requestsTo(QStringLiteral("/skills")).isEmpty()) << "Return does not submit";
    form()->submitButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.publishSubmitted(); }));
    // White space counts only when deciding whether the form can be submitted. The text itself
    // goes out as typed, so the spaces around the name and the leading line break are kept.
    EXPECT_EQ(sent(),
              (QJsonObject{{"name", " Roaster "},
                           {"summary", ""},
                           {"when_to_use", ""},
                           {"instructions", "\nDo it."},
                           {"category", "Design"},
                           {"icon", "wand.and.stars"},
                           {"author_name", "ada@example.com"}}));
}

TEST_F(SkillPublishFormTest, AFailedSubmissionKeepsTheFieldsForAnotherTry)
{
    Response slowFailure = Response::json(500, "{}");
    // The delay keeps the submission running long enough to check the form while it is busy.
    slowFailure.delayMs = 100;
    library.route("POST", "/skills", slowFailure);
    type(QStringLiteral("Roaster"), QStringLiteral("Roast it."));
    QTest::keyClicks(form()->summaryField(), QStringLiteral("Roasts CVs"));
    EXPECT_FALSE(form()->errorLabel()->isVisible());

    form()->submitButton()->click();
    EXPECT_FALSE(form()->submitButton()->isEnabled());
    EXPECT_TRUE(textsIn(form()).contains(QStringLiteral("Submitting…")));
    // Both ways of closing are tried while the reply is pending, and neither may take effect.
    clickBackdrop();
    form()->closeButton()->click();
    EXPECT_TRUE(form()->isVisible()) << "a running submission keeps the form open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.publishing(); }));
    EXPECT_TRUE(form()->errorLabel()->isVisible());
    EXPECT_EQ(form()->errorLabel()->text(), QStringLiteral("Couldn't publish. Please try again."));
    EXPECT_EQ(form()->nameField()->text(), QStringLiteral("Roaster"));
    EXPECT_EQ(form()->summaryField()->text(), QStringLiteral("Roasts CVs"));
    EXPECT_EQ(form()->instructionsField()->toPlainText(), QStringLiteral("Roast it."));

    // Set up so that the second try succeeds with the fields kept from the first.
    library.route("POST", "/skills", Response::json(200, "{}"));
    // The coroutine runs up to its first wait within this call, so the error is already hidden on
    // the next line, before any reply. Waiting for the task then lets the reply arrive.
    QCoro::Task<> again = state.submitPublish();
    EXPECT_FALSE(form()->errorLabel()->isVisible()) << "a new submission clears the failure at its start";
    QCoro::waitFor(std::move(again));
    EXPECT_EQ(form()->title()->text(), QStringLiteral("Submitted for review"));
    // With the submission finished, the same click that was ignored before now closes the form.
    clickBackdrop();
    EXPECT_FALSE(form()->isVisible());
}

TEST_F(SkillPublishFormTest, OpeningTheFormAgainStartsItAfresh)
{
    library.route("POST", "/skills", Response::json(200, "{}"));
    type(QStringLiteral("Roaster"), QStringLiteral("Roast it."));
    // Moves the category away from the General it starts on, so the check after reopening shows
    // that it was reset.
    pick(YorbSkillCatalog::categories.last());
    QCoro::waitFor(state.submitPublish());
    ASSERT_TRUE(state.publishSubmitted());
    form()->doneButton()->click();
    EXPECT_FALSE(form()->isVisible());

    view.createButton()->click();
    EXPECT_TRUE(form()->isVisible());
    EXPECT_EQ(form()->title()->text(), QStringLiteral("Create a skill"));
    EXPECT_TRUE(form()->nameField()->text().isEmpty());
    EXPECT_TRUE(form()->instructionsField()->toPlainText().isEmpty());
    EXPECT_EQ(form()->categoryPicker()->current(), QStringLiteral("General"));
    EXPECT_FALSE(form()->submitButton()->isEnabled());

    // Closed while editing, it is emptied all the same.
    QTest::keyClicks(form()->nameField(), QStringLiteral("Half"));
    // Leaves by the backdrop without submitting, a different way out from the Done button used
    // above.
    clickBackdrop();
    view.createButton()->click();
    EXPECT_TRUE(form()->nameField()->text().isEmpty());
}

} // namespace
} // namespace kolvi::test
