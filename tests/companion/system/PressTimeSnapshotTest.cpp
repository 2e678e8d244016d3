/*
 * Checks what a key press records about the desktop: the front application, the focused field and
 * the selection. A test sets up the fake desktop, captures a press, lets the event loop deliver
 * the reads and then takes the result, which empties the snapshot. The fake can hold its reads
 * back, which lets one press overtake another. The console lines written on the way are collected
 * and compared too.
 */
#include "companion/system/PressTimeSnapshot.h"
#include "companion/FakeRequestParts.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolvi;
using Chord = PressTimeSnapshot::Chord;

namespace {

// The reads finish through the event loop. Several passes are made because handling one event may
// queue the next.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

const FocusedTextInputInfo textField{true, QStringLiteral("Search"), QStringLiteral("Find")};
const FocusedTextInputInfo notATextInput{};

class PressTimeSnapshotTest : public ::testing::Test {
protected:
    // Taking at the end leaves the snapshot empty, so a loop over cases can call this again
    // without a leftover from the case before.
    PressTimeSnapshot::Context pressAndTake(Chord chord, std::optional<QString> improvedText = std::nullopt)
    {
        snapshot.capturePress(chord, std::move(improvedText));
        settle();
        return snapshot.take();
    }

    // The order of these members matters: the context is built from the desktop and the snapshot
    // from the context, and destruction runs the other way round.
    std::shared_ptr<test::PressDesktop> desktop = std::make_shared<test::PressDesktop>();
    test::FakePressContext context{desktop};
    QStringList console;
    PressTimeSnapshot snapshot{context, [this](const QString& line) { console << line; }};
};

} // namespace

TEST_F(PressTimeSnapshotTest, TheSelectionComesFromTheFocusedElementOrContinuesAnImprovedText)
{
    struct Case {
        const char* name;
        FocusedTextInputInfo field;
        std::optional<QString> selection;
        std::optional<QString> improvedText;
        std::optional<QString> expectedSelection;
        bool expectedFollowUp;
    };
    // A real selection wins over the improved text, so the first case is no follow-up although
    // both are there. The improved text stands in when nothing is selected, as in the second case.
    const Case cases[] = {
        {"read", notATextInput, QStringLiteral("chosen words"), QStringLiteral("improved"),
         QStringLiteral("chosen words"), false},
        {"follow-up improvement", notATextInput, std::nullopt, QStringLiteral("improved"), QStringLiteral("improved"),
         true},
        {"text field", textField, std::nullopt, std::nullopt, std::nullopt, false},
        {"none", notATextInput, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        desktop->focused = {c.field, c.selection};
        const PressTimeSnapshot::Context taken = pressAndTake(Chord::pushToTalk, c.improvedText);
        EXPECT_EQ(taken.selectedText, c.expectedSelection) << c.name;
        EXPECT_EQ(taken.isFollowUpImprovement, c.expectedFollowUp) << c.name;
        EXPECT_EQ(taken.focusedFieldInfo, c.field) << c.name;
    }
}

TEST_F(PressTimeSnapshotTest, TheDictationChordTakesTheFieldButNoSelection)
{
    // Both a selection and an improved text are on offer here, so the empty selection and the
    // false follow-up flag come from the chord and not from a lack of input.
    desktop->front = FrontApplication{QStringLiteral("Gedit"), 12, 34, QStringLiteral("org.gnome.gedit")};
    desktop->focused = {textField, QStringLiteral("selected")};
    const PressTimeSnapshot::Context taken = pressAndTake(Chord::dictation, QStringLiteral("improved"));
    EXPECT_EQ(taken, (PressTimeSnapshot::Context{std::nullopt, desktop->front, false, textField}));
    EXPECT_EQ(console, QStringList({"⌨️ Dictation chord: focused isTextInput=true placeholder=Search label=Find"}));
}

TEST_F(PressTimeSnapshotTest, ConsoleLinesShowAtMostFortyCharactersOfTheSelection)
{
    // This emoji is one visible character but five UTF-16 units: two surrogate pairs and a joiner.
    // Cutting at 40 units would leave eight of them, so the limit has to count whole characters.
    const QString selection = QStringLiteral("👩‍💻").repeated(45);
    desktop->focused = {notATextInput, selection};
    pressAndTake(Chord::pushToTalk);
    EXPECT_EQ(console,
              QStringList({"⌨️ Dictation: focused element isTextInput=false placeholder=nil label=nil",
                           "⌨️ Dictation: selectedText=" + QStringLiteral("👩‍💻").repeated(40)}));
    console.clear();
    desktop->focused = {notATextInput, std::nullopt};
    pressAndTake(Chord::pushToTalk);
    EXPECT_EQ(console.last(), QStringLiteral("⌨️ Dictation: selectedText=nil"));
}

TEST_F(PressTimeSnapshotTest, OnlyTheLatestPressIsKeptAndTakingEmptiesTheSnapshot)
{
    QSignalSpy finished(&snapshot, &PressTimeSnapshot::readingFinished);
    // Held reads keep the first press unfinished while the second one arrives.
    desktop->reads.hold();
    desktop->focused = {notATextInput, QStringLiteral("first")};
    snapshot.capturePress(Chord::pushToTalk, std::nullopt);
    settle();
    EXPECT_TRUE(snapshot.isReading());
    desktop->focused = {notATextInput, QStringLiteral("second")};
    snapshot.capturePress(Chord::pushToTalk, std::nullopt);
    desktop->reads.release();
    settle();

    EXPECT_FALSE(snapshot.isReading());
    EXPECT_EQ(finished.count(), 1) << "the reads of the first press were dropped";
    EXPECT_EQ(snapshot.take().selectedText, QStringLiteral("second"));
    EXPECT_EQ(snapshot.take(), PressTimeSnapshot::Context{});
}

TEST_F(PressTimeSnapshotTest, TheTypedPanelRecordsOnlyTheFrontApplication)
{
    desktop->focused = {textField, QStringLiteral("selected")};
    pressAndTake(Chord::pushToTalk);
    desktop->front = FrontApplication{QStringLiteral("Firefox"), 99, 5, QStringLiteral("firefox")};
    snapshot.captureFrontApplication();
    settle();
    // The one focus read belongs to the push-to-talk press above; recording the front application
    // adds none.
    EXPECT_EQ(desktop->focusReads, 1);
    EXPECT_EQ(snapshot.take(), (PressTimeSnapshot::Context{std::nullopt, desktop->front, false, std::nullopt}));
}
