/*
 * Runs the skills page over a fake context whose skill store writes to a test folder and takes its
 * time from a clock the tests move by hand. Skills go into the store, the page lists them by
 * latest change, and edits made through the page are checked in the rows, in the store and partly
 * in the file. The store keeps the order of adding while the page sorts by time, so first and last
 * often mean different skills in the two. Three tests ahead of the page's own cover the save rule,
 * the category symbols and the category picker alone.
 */
#include "panel/pages/skills/PanelSkillsContent.h"
#include "knowledge/YorbSkillCatalog.h"
#include "panel/FakePanelContext.h"
#include "panel/kit/CapsuleButton.h"
#include "panel/kit/CategoryPicker.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/HoverTracker.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelSwitch.h"
#include "panel/pages/skills/SkillEditor.h"
#include "panel/pages/skills/SkillRow.h"
#include "panel/pages/skills/SkillsLibrarySegment.h"
#include "ui/ElidedLabel.h"
#include "ui/PlainButton.h"
#include "ui/YorbPalette.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

// Keeps the order of the rows, so a comparison with the result checks the sorting too.
QStringList namesOf(const QList<SkillRow*>& rows)
{
    QStringList names;
    for (const SkillRow* row : rows)
        names.append(row->skill().name);
    return names;
}

class PanelSkillsContentTest : public ::testing::Test {
protected:
    // A skill stored now, then the clock moves on so the next one is newer.
    YorbSkill addSkill(const QString& name, bool isActive = false)
    {
        // Read once for both dates, so a new skill counts as changed when it was created.
        const QDateTime now = fakes.skillFolder.clock.now();
        YorbSkill skill{QUuid::createUuid(),
                        name,
                        name + QStringLiteral(" summary"),
                        QStringLiteral("when asked"),
                        QStringLiteral("do it"),
                        QStringLiteral("Writing"),
                        QStringLiteral("pencil.and.outline"),
                        isActive,
                        now,
                        now,
                        std::nullopt,
                        std::nullopt,
                        std::nullopt};
        fakes.skillStore.add(skill);
        // Skills added in a row are a minute apart. Without this step they would share one time,
        // and the order of their rows would not be settled by it.
        fakes.skillFolder.clock.advance(1min);
        // The value built here, not one read back; a test that needs what the store holds asks the
        // store.
        return skill;
    }

    std::unique_ptr<PanelSkillsContent> openPage()
    {
        auto page = std::make_unique<PanelSkillsContent>(fakes.context());
        // Needed for the visibility checks, as isVisible() is false for everything inside a window
        // that is not shown.
        page->show();
        return page;
    }

    // Types the form into the open editor.
    static void fill(SkillEditor& editor, const QString& name, const QString& instructions)
    {
        // Save is disabled on an empty form and click() does nothing on a disabled button, so a
        // test that presses it after this relies on the form noticing text set by code.
        editor.nameField()->setText(name);
        editor.instructionsField()->setPlainText(instructions);
    }

    // Picks the category as the user does: the picker's button, then the choice.
    static void choose(SkillEditor& editor, const QString& category)
    {
        CategoryPicker* picker = editor.categoryPicker();
        picker->button()->click();
        // A category that matches no option leaves the current choice as it was.
        for (CapsuleButton* option : picker->options()) {
            if (option->text() == category)
                option->click();
        }
    }

    // Goes through the stored file instead of the store's memory, so it shows what a later start
    // would find.
    QJsonArray storedFile() const { return fakes.skillFolder.json(YorbSkillStore::fileName).array(); }

    test::FakePanelContext fakes;
};

} // namespace

TEST(SkillEditorRules, ANameAndInstructionsWithSomethingVisibleCanBeSaved)
{
    struct Case {
        const char* name;
        const char* instructions;
        bool canSave;
    };
    // Blanks, tabs and line breaks count as nothing, so "   " with "do it" cannot be saved, while
    // one visible character on each side is enough. Blanks around visible text do not stand in the
    // way.
    for (const Case& c : {
             Case{"", "", false},
             Case{"", "do it", false},
             Case{"Roaster", "", false},
             Case{"   ", "do it", false},
             Case{"Roaster", " \n\t\n ", false},
             Case{"\n", "\n", false},
             Case{"R", "x", true},
             Case{"  Roaster  ", "\ndo it\n", true},
         }) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.instructions);
        EXPECT_EQ(SkillEditor::canSave(QString::fromUtf8(c.name), QString::fromUtf8(c.instructions)), c.canSave);
    }
}

TEST(SkillEditorRules, EachCategoryHasItsSymbolAndEveryOtherOneTheWand)
{
    // Names are matched exactly: "writing" in lower case is not "Writing" and gets the wand.
    // General has the wand as well, so the symbol does not tell it from an unknown category.
    const std::pair<const char*, const char*> table[] = {
        {"General", "wand.and.stars"},
        {"Coding", "chevron.left.forwardslash.chevron.right"},
        {"Writing", "pencil.and.outline"},
        {"Design", "paintbrush.pointed"},
        {"Productivity", "bolt.fill"},
        {"Video", "video.fill"},
        {"writing", "wand.and.stars"},
        {"Research", "wand.and.stars"},
        {"", "wand.and.stars"},
    };
    for (const auto& [category, symbol] : table) {
        SCOPED_TRACE(category);
        EXPECT_EQ(PanelSkillsContent::iconName(QString::fromUtf8(category)), QString::fromUtf8(symbol));
    }
}

TEST(CategoryPickerChoices, TheSixCategoriesAndAnUnknownChosenOneAreOfferedInPlace)
{
    QWidget panel;
    // Owned by panel, its parent, so it is not deleted here.
    auto* picker = new CategoryPicker(YorbSkillCatalog::categories, QStringLiteral("Research"), &panel);
    panel.show();
    EXPECT_FALSE(picker->isOpen());
    picker->button()->click();
    EXPECT_TRUE(picker->isOpen());
    QStringList offered;
    for (const CapsuleButton* option : picker->options()) {
        offered.append(option->text());
        EXPECT_EQ(option->window(), &panel) << "the list opens inside the panel, not in a window of its own";
        EXPECT_TRUE(option->isVisible());
    }
    // "Research" is not one of the six, so it is added behind them as a seventh option.
    EXPECT_EQ(offered, YorbSkillCatalog::categories + QStringList({"Research"}));

    // Options follow the catalogue's order, which puts Coding at index 1. The choice must change
    // the current value and the button's text and close the list.
    picker->options()[1]->click();
    EXPECT_EQ(picker->current(), QStringLiteral("Coding"));
    EXPECT_EQ(picker->button()->text(), QStringLiteral("Coding"));
    EXPECT_FALSE(picker->isOpen());

    // A known choice adds no option, so the count stays at six. The options exist without the
    // picker being opened or shown.
    const CategoryPicker known(YorbSkillCatalog::categories, QStringLiteral("Video"));
    EXPECT_EQ(known.options().size(), 6);
}

TEST_F(PanelSkillsContentTest, AnEmptyStoreShowsTheCountZeroAndTheEmptyState)
{
    auto page = openPage();
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("0"));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
    EXPECT_TRUE(page->findChild<CapsuleButton*>(QStringLiteral("createSkill"))->isVisible());
}

TEST_F(PanelSkillsContentTest, RowsComeMostRecentlyChangedFirstAndShowTheirTextsAsTheyStand)
{
    // The tags are part of the name. A label that took it for rich text would drop them and show
    // the word in bold.
    addSkill(QStringLiteral("<b>older</b>"));
    YorbSkill plain = addSkill(QStringLiteral("newer"), true);
    // Changes a copy and hands it back under the same id. This skill was the later of the two
    // anyway, so the expected order holds whether or not the update renews its date.
    plain.summary.clear();
    plain.whenToUse = QStringLiteral("when <i>asked</i>");
    fakes.skillStore.update(plain);

    auto page = openPage();
    const QList<SkillRow*> rows = page->rows();
    ASSERT_EQ(namesOf(rows), QStringList({"newer", "<b>older</b>"}));
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("2"));
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("skillDescription"))->text(),
              QStringLiteral("when <i>asked</i>"))
        << "an empty summary gives way to when-to-use";
    // QLabel guesses the format by default and would render the tags, so each label on the page
    // has to be set to plain text.
    for (const QLabel* label : page->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(rows[0]->symbolColor(), YorbPalette::royalBlue()) << "active";
    EXPECT_NE(rows[1]->symbolColor(), YorbPalette::royalBlue()) << "inactive";
}

TEST_F(PanelSkillsContentTest, ACreatedSkillIsTheFirstRowActiveAndInTheFileAsTyped)
{
    addSkill(QStringLiteral("existing"));
    auto page = openPage();
    page->findChild<CapsuleButton*>(QStringLiteral("createSkill"))->click();
    ASSERT_TRUE(page->isEditorVisible());
    SkillEditor* editor = page->editor();
    EXPECT_FALSE(page->countBadge()->isVisible());
    EXPECT_EQ(editor->saveButton()->text(), QStringLiteral("Create skill"));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Asks the page for its focus child, which is known even when the test's window is not the
    // active one; hasFocus() would be false then.
    EXPECT_EQ(page->focusWidget(), editor->nameField()) << "typing starts in the name";

    // The outer blanks and the line break are there to be kept: the save rule looks past them, but
    // the text is stored untrimmed.
    fill(*editor, QStringLiteral("  Roaster "), QStringLiteral("be blunt\n"));
    choose(*editor, QStringLiteral("Coding"));
    editor->saveButton()->click();

    EXPECT_FALSE(page->isEditorVisible());
    EXPECT_TRUE(page->countBadge()->isVisible());
    // The clock stands a minute after "existing" was added, so the created skill is the newer one
    // and comes first.
    ASSERT_EQ(namesOf(page->rows()), QStringList({"  Roaster ", "existing"}));
    const YorbSkill created = page->rows().first()->skill();
    EXPECT_TRUE(created.isActive);
    EXPECT_EQ(created.iconSystemName, QStringLiteral("chevron.left.forwardslash.chevron.right"));
    EXPECT_EQ(created.createdAt, created.updatedAt);
    // Made here and not taken from the library, so it has no remote id.
    EXPECT_FALSE(created.remoteID.has_value());
    EXPECT_TRUE(page->rows().first()->activeSwitch()->isChecked());

    const QJsonArray file = storedFile();
    ASSERT_EQ(file.size(), 2);
    // The file keeps the order of adding: the new skill is last there, though it is the first row
    // on the page.
    EXPECT_EQ(file.last().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("  Roaster "));
    EXPECT_EQ(file.last().toObject().value(QStringLiteral("instructions")).toString(), QStringLiteral("be blunt\n"));
    EXPECT_TRUE(file.last().toObject().value(QStringLiteral("isActive")).toBool());
}

TEST_F(PanelSkillsContentTest, EditingChangesTheTextsAndKeepsEverythingElse)
{
    YorbSkill installed = addSkill(QStringLiteral("from the library"));
    installed.remoteID = QStringLiteral("lib-7");
    installed.authorName = QStringLiteral("Ana");
    installed.usageCount = 1200;
    installed.category = QStringLiteral("Research");
    installed.iconSystemName = QStringLiteral("sparkles");
    fakes.skillStore.update(installed);
    // Read back after the update, so the comparisons below start from what the store holds.
    installed = fakes.skillStore.skills().first();
    fakes.skillFolder.clock.advance(1min);
    addSkill(QStringLiteral("newer"));

    auto page = openPage();
    // The last row is the library skill, since "newer" was added after its last change.
    page->rows().last()->editButton()->click();
    SkillEditor* editor = page->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->saveButton()->text(), QStringLiteral("Save changes"));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("from the library"));
    EXPECT_EQ(editor->categoryPicker()->current(), QStringLiteral("Research")) << "an unknown category is kept";

    // If the first skill was added at 10:00, "newer" came at 10:02 and the clock now moves from
    // 10:03 to 11:03. Saving stamps that time, which lifts the renamed skill above "newer".
    fakes.skillFolder.clock.advance(1h);
    editor->nameField()->setText(QStringLiteral("renamed"));
    editor->saveButton()->click();

    ASSERT_EQ(namesOf(page->rows()), QStringList({"renamed", "newer"}));
    // First in the store because it was added first; the save changes it in place and does not
    // move it there.
    const YorbSkill& edited = fakes.skillStore.skills().first();
    EXPECT_EQ(edited.id, installed.id);
    EXPECT_EQ(edited.remoteID, installed.remoteID);
    EXPECT_EQ(edited.authorName, installed.authorName);
    EXPECT_EQ(edited.usageCount, installed.usageCount);
    EXPECT_EQ(edited.isActive, installed.isActive);
    EXPECT_EQ(edited.createdAt, installed.createdAt);
    EXPECT_EQ(edited.updatedAt, fakes.skillFolder.clock.now());
    EXPECT_EQ(edited.category, QStringLiteral("Research"));
    // The symbol is worked out anew from the category on saving. "Research" has none of its own,
    // so "sparkles" gives way to the wand even though the category was not touched.
    EXPECT_EQ(edited.iconSystemName, QStringLiteral("wand.and.stars"));
}

TEST_F(PanelSkillsContentTest, SavingASkillDeletedMeanwhileAddsItAnew)
{
    const YorbSkill gone = addSkill(QStringLiteral("gone"));
    auto page = openPage();
    page->startEdit(gone.id);
    // Removed behind the open editor, whose form still holds the texts and the old id.
    fakes.skillStore.remove(gone.id);
    page->save();
    ASSERT_EQ(fakes.skillStore.skills().size(), 1);
    // The old id is no longer in the store, so the form is saved as a new skill with a new id. It
    // is active like any created one, although the deleted skill was not.
    EXPECT_NE(fakes.skillStore.skills().first().id, gone.id);
    EXPECT_TRUE(fakes.skillStore.skills().first().isActive);
}

TEST_F(PanelSkillsContentTest, CancelStoresNothing)
{
    addSkill(QStringLiteral("kept"));
    // Compared byte by byte after the cancel, so a mere rewrite with a new date would show up as
    // well.
    const QByteArray before = fakes.skillFolder.bytes(YorbSkillStore::fileName);
    auto page = openPage();
    page->rows().first()->editButton()->click();
    fill(*page->editor(), QStringLiteral("changed"), QStringLiteral("changed"));
    page->editor()->cancelButton()->click();
    EXPECT_FALSE(page->isEditorVisible());
    EXPECT_EQ(fakes.skillFolder.bytes(YorbSkillStore::fileName), before);
    EXPECT_EQ(namesOf(page->rows()), QStringList({"kept"}));
}

TEST_F(PanelSkillsContentTest, TheSwitchMovesTheRowToTheTopEitherWay)
{
    const YorbSkill first = addSkill(QStringLiteral("first"));
    addSkill(QStringLiteral("second"));
    auto page = openPage();
    ASSERT_EQ(namesOf(page->rows()), QStringList({"second", "first"}));

    // The clock stands a minute past "second", so the switch gives "first" the latest change and
    // moves it up.
    page->rows().last()->activeSwitch()->click();
    EXPECT_EQ(namesOf(page->rows()), QStringList({"first", "second"}));
    EXPECT_TRUE(page->rows().first()->skill().isActive);
    EXPECT_EQ(page->rows().first()->symbolColor(), YorbPalette::royalBlue());

    // Without this step both switches would bear the same time, and the order of the two rows
    // would be left open.
    fakes.skillFolder.clock.advance(1min);
    page->rows().last()->activeSwitch()->click();
    EXPECT_EQ(namesOf(page->rows()), QStringList({"second", "first"}));
    EXPECT_TRUE(page->rows().first()->skill().isActive);
    EXPECT_TRUE(fakes.skillStore.skills().first().isActive) << "the store holds the switch";
    // Switching renews the date but does not reorder the store, where "first" keeps its place.
    EXPECT_EQ(fakes.skillStore.skills().first().id, first.id);
}

TEST_F(PanelSkillsContentTest, OnlyTheHoveredRowShowsEditAndDeleteAndTrashRemovesAtOnce)
{
    addSkill(QStringLiteral("a"));
    addSkill(QStringLiteral("b"));
    auto page = openPage();
    const QList<SkillRow*> rows = page->rows();
    // Sends the events straight to a row, so the test sets their order and needs no real mouse.
    const auto pointer = [](QWidget* row, QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(row, &event);
    };
    pointer(rows[0], QEvent::Enter);
    // The second row is entered before the first is left. If a leave cleared the hover whichever
    // row it came from, the second row would lose its buttons here.
    pointer(rows[1], QEvent::Enter);
    pointer(rows[0], QEvent::Leave);
    EXPECT_FALSE(rows[0]->isHovered());
    EXPECT_TRUE(rows[1]->isHovered()) << "leaving the first row after entering the second keeps the second";
    EXPECT_FALSE(rows[0]->deleteButton()->isVisible());
    EXPECT_TRUE(rows[1]->deleteButton()->isVisible());

    // "b" is newer and stands first, so rows[1] is "a" and "b" remains. The list fetched above is
    // out of date from here on, and the page is asked again.
    rows[1]->deleteButton()->click();
    EXPECT_EQ(namesOf(page->rows()), QStringList({"b"}));
    EXPECT_EQ(storedFile().size(), 1);
    EXPECT_EQ(fakes.skillFolder.logged(QStringLiteral("[info] skill − removed 1")), 1);
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("1"));

    page->rows().first()->deleteButton()->click();
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
}

TEST_F(PanelSkillsContentTest, AChangeTheFileCannotTakeShowsAnErrorLineAndKeepsTheRow)
{
    const YorbSkill kept = addSkill(QStringLiteral("kept"));
    auto page = openPage();
    // A file where the skills' folder was: nothing can be written there any more.
    ASSERT_TRUE(QDir(fakes.skillFolder.path).removeRecursively());
    // With a plain file at the folder's path, no file can be created below it, whatever rights the
    // test runs with.
    QFile blocker(fakes.skillFolder.path);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    page->rows().first()->deleteButton()->click();
    // A removal that cannot be stored must not take effect on the page either.
    EXPECT_EQ(namesOf(page->rows()), QStringList({"kept"}));
    EXPECT_TRUE(page->errorLine()->isVisible());
    EXPECT_EQ(page->errorLine()->text(), PanelSkillsContent::saveFailed);

    page->startCreate();
    fill(*page->editor(), QStringLiteral("new"), QStringLiteral("do it"));
    page->save();
    ASSERT_TRUE(page->isEditorVisible()) << "the form stays, so nothing typed is lost";
    EXPECT_EQ(page->editor()->form().name, QStringLiteral("new"));
    EXPECT_EQ(namesOf(page->rows()), QStringList({"kept"}));

    // Only the blocking file goes; the test does not make the folder again, so the second save has
    // to succeed without one in place.
    QFile::remove(fakes.skillFolder.path);
    page->save();
    EXPECT_FALSE(page->isEditorVisible());
    EXPECT_FALSE(page->errorLine()->isVisible()) << "the next change that is stored clears it";
    // The skill whose removal failed is still first in the store, ahead of the one just saved.
    EXPECT_EQ(fakes.skillStore.skills().first().id, kept.id);
}

TEST_F(PanelSkillsContentTest, WhileTheEditorIsOpenOnlyTheHeaderStays)
{
    addSkill(QStringLiteral("a"));
    auto page = openPage();
    // Fetched before the editor opens, so both checks concern the same button.
    auto* openLibrary = page->findChild<CapsuleButton*>(QStringLiteral("openLibrary"));
    EXPECT_TRUE(openLibrary->isVisible());
    page->startCreate();
    EXPECT_FALSE(openLibrary->isVisible());
    EXPECT_FALSE(page->countBadge()->isVisible());
    // The rows still exist while the editor is open; they are hidden, not removed.
    EXPECT_FALSE(page->rows().first()->isVisible());
    EXPECT_TRUE(page->editor()->isVisible());
}

TEST_F(PanelSkillsContentTest, OpenLibraryShowsTheWindowThenHidesThePanel)
{
    auto page = openPage();
    page->findChild<CapsuleButton*>(QStringLiteral("openLibrary"))->click();
    // The page asks its context for the window and for the hiding, and each must be asked for
    // exactly once.
    EXPECT_EQ(fakes.libraryWindowOpens, 1);
    EXPECT_EQ(fakes.dismissals, 1);
}

TEST_F(PanelSkillsContentTest, TheBackButtonGoesHome)
{
    auto page = openPage();
    auto* header = page->findChild<PanelPageHeader*>();
    ASSERT_TRUE(header);
    header->backButton()->click();
    // The list holds home alone, so opening the page has not recorded a page change of its own.
    EXPECT_EQ(fakes.shownPages, QList<PanelPageId>({PanelPageId::home}));
}
