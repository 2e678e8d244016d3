/*
 * Tests the meetings page from its widgets down to the JSON file behind it. The fixture writes
 * three meetings to a temporary folder, opens a store on it and shows a page built from the fakes'
 * context; tests then click rows, ticks and buttons and compare the visible texts with the store
 * and the file. Two orders are in play: the page lists by latest start, while the file keeps the
 * order of saving. Widgets are found by object name and looked up again after a change, because
 * the page may have replaced or hidden them.
 */
#include "panel/pages/meetings/PanelMeetingsContent.h"

#include "glass/PanelColors.h"
#include "meetings/YorbMeetingStore.h"
#include "panel/FakePanelContext.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/EmptyState.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/pages/meetings/MeetingRecordingCard.h"
#include "panel/pages/meetings/MeetingTitleBlock.h"
#include "ui/PlainButton.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

using namespace kolvi;
using namespace std::chrono_literals;
using Phase = MeetingFlow::Phase;

namespace {

// Times fall in December 2026, in local time, to fit the clock the fixture sets.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// Every call makes a new segment id; the offset says where in the meeting the words fall and is
// what sets apart two segments with the same text.
MeetingSegment said(MeetingSpeaker speaker, const QString& text, double offset)
{
    return {QUuid::createUuid(), speaker, text, offset};
}

class PanelMeetingsContentTest : public ::testing::Test {
protected:
    PanelMeetingsContentTest()
    {
        // The expected labels hold English day and month names and 24-hour times, so the locale is
        // fixed instead of taken from the machine. It is process-wide, which is why the destructor
        // resets it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Monday 14 December, 18:00.
        fakes.clock.advance(9h);
        // In the order they were saved: the store's order is not the page's.
        const QJsonArray file{late.toJson(), sync.toJson(), quick.toJson()};
        // The file must exist before the store is opened, and the store must be in the fakes
        // before the page takes their context.
        fakes.meetingsFolder.write(YorbMeetingStore::fileName, QJsonDocument(file));
        fakes.meetingStore = fakes.openMeetings();
        page = std::make_unique<PanelMeetingsContent>(fakes.context());
        page->show();
    }
    ~PanelMeetingsContentTest() override { QLocale::setDefault(QLocale::c()); }

    // Finds widgets at any depth by object name and drops those hidden inside the page.
    // isVisibleTo() asks about visibility relative to the page, so the answer does not depend on
    // the state of the window around it.
    template <typename View = QWidget> QList<View*> visible(const QString& objectName) const
    {
        QList<View*> shown;
        for (View* view : page->findChildren<View*>(objectName))
            if (view->isVisibleTo(page.get()))
                shown.append(view);
        return shown;
    }
    QStringList texts(const QString& objectName) const
    {
        QStringList all;
        for (const QLabel* label : visible<QLabel>(objectName))
            all.append(label->text());
        return all;
    }
    QList<PlainButton*> rows() const { return visible<PlainButton>(QStringLiteral("meetingRow")); }
    // Counts in page order: at the start 0 is sync, 1 is quick and 2 is late. The index must
    // exist, so this cannot be called on an empty list or with a meeting open.
    PlainButton* row(int index) const { return rows().at(index); }
    MeetingRecordingCard* card() const { return page->findChild<MeetingRecordingCard*>(); }
    PanelPageHeader* header() const { return page->findChild<PanelPageHeader*>(); }
    QString backSymbol() const { return header()->backButton()->findChildren<InkSymbol*>().last()->name(); }
    bool countShown() const { return page->findChild<CountBadge*>()->isVisibleTo(page.get()); }
    QString count() const { return page->findChild<CountBadge*>()->text(); }
    bool errorShown() const { return !visible(QStringLiteral("errorLine")).isEmpty(); }

    // Sends the enter event straight to the widget, without moving a real pointer. No leave event
    // goes to the widget hovered before.
    void hover(QWidget* view)
    {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(view, &enter);
    }
    // Read from disk at each call, so it shows what was really saved and not what the store holds
    // in memory.
    QJsonArray file() const { return fakes.meetingsFolder.json(YorbMeetingStore::fileName).array(); }
    // A folder where the file goes: every later write fails.
    void blockWrites()
    {
        // The path becomes a directory with a child in it, which can neither be opened as a file
        // for writing nor be removed like an empty folder.
        const QString path = fakes.meetingsFolder.filePath(YorbMeetingStore::fileName);
        QFile::remove(path);
        QDir().mkpath(path + QStringLiteral("/in-the-way"));
    }

    // Today at 09:05 for 42 minutes 50 seconds, with a summary, two action items and two segments.
    SavedMeeting sync{QUuid::createUuid(),
                      QStringLiteral("Weekly <b>sync</b>"),
                      QStringLiteral("We agreed to ship."),
                      QList<MeetingActionItem>{{QUuid::createUuid(), QStringLiteral("send the deck"), false},
                                               {QUuid::createUuid(), QStringLiteral("book the room"), true}},
                      at(14, 9, 5),
                      at(14, 9, 47, 50),
                      {said(MeetingSpeaker::you, QStringLiteral("hi all"), 1),
                       said(MeetingSpeaker::others, QStringLiteral("hello"), 2.5),
                       said(MeetingSpeaker::you, QStringLiteral("let's start"), 4)}};
    // Yesterday at 23:50, past midnight.
    SavedMeeting late{QUuid::createUuid(),
                      QStringLiteral("Late call"),
                      QStringLiteral("Short."),
                      QList<MeetingActionItem>(),
                      at(13, 23, 50),
                      at(14, 0, 20),
                      {said(MeetingSpeaker::others, QStringLiteral("night"), 0)}};
    // Today, 40 seconds, nothing to show: no summary, no action-item list, no segments.
    SavedMeeting quick{QUuid::createUuid(), QStringLiteral("Meeting"), QString(), std::nullopt,
                       at(14, 7, 30),       at(14, 7, 30, 40),         {}};

    // Declared before the page, so the page is destroyed first, while the store and the other
    // fakes it uses still exist.
    test::FakePanelContext fakes;
    std::unique_ptr<PanelMeetingsContent> page;
};

} // namespace

TEST_F(PanelMeetingsContentTest, ListsTheMeetingsLatestStartFirstWithWhenAndHowLong)
{
    // The starts are 09:05 and 07:30 today and 23:50 yesterday, whereas the file holds late, sync,
    // quick; the page must have sorted them.
    EXPECT_EQ(texts("meetingTitle"), QStringList({"Weekly <b>sync</b>", "Meeting", "Late call"}));
    // 09:05:00 to 09:47:50 is 42 min 50 s and shows as 42. Forty seconds would be 0 and is raised
    // to 1. The late call carries the day it began, although it ended today.
    EXPECT_EQ(texts("meetingDate"),
              QStringList({"Today at 09:05 · 42 min", "Today at 07:30 · 1 min", "Sun 13 Dec at 23:50 · 30 min"}));
    // As rich text the title's <b> would vanish and turn the word bold; plain text shows it as it
    // was typed.
    for (const QLabel* title : visible<QLabel>("meetingTitle"))
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(count(), "3");
    EXPECT_TRUE(countShown());
    EXPECT_EQ(backSymbol(), "house.fill");
    EXPECT_EQ(card()->title(), "Transcribe this meeting");
    EXPECT_FALSE(visible("clearAllFooter").isEmpty());
    EXPECT_TRUE(visible("emptyState").isEmpty());
}

TEST_F(PanelMeetingsContentTest, TheDateLabelCountsWholeMinutesOfAtLeastOne)
{
    struct Case {
        const char* name;
        QDateTime start;
        QDateTime end;
        QString label;
    };
    // The label depends on the "now" passed in, so no clock is needed here.
    const QDateTime now = at(14, 18, 0);
    for (const Case& c : {
             // 59 min 59 s gives 59. An end an hour before the start gives -60, raised to 1. 23:50
             // to 01:00 gives 70, since minutes are not turned into hours.
             Case{"59:59 is cut, not rounded", at(14, 10, 0), at(14, 10, 59, 59), "Today at 10:00 · 59 min"},
             Case{"an end before the start", at(14, 10, 0), at(14, 9, 0), "Today at 10:00 · 1 min"},
             Case{"a day earlier, past midnight", at(13, 23, 50), at(14, 1, 0), "Sun 13 Dec at 23:50 · 70 min"},
             Case{"a week ago", at(7, 8, 3), at(7, 8, 13), "Mon 7 Dec at 08:03 · 10 min"},
         }) {
        SCOPED_TRACE(c.name);
        SavedMeeting meeting;
        meeting.startedAt = c.start;
        meeting.endedAt = c.end;
        EXPECT_EQ(MeetingTitleBlock::dateLabel(meeting, now), c.label);
    }
}

TEST_F(PanelMeetingsContentTest, TheCardStartsStopsOrSaysWhyNotAndWaitsWhileTheFlowIsBusy)
{
    struct Case {
        const char* name;
        Phase phase;
        bool available;
        QString title;
        bool enabled;
        QStringList calls;
    };
    // The cases share one page, so the card must follow each change of phase or availability.
    // Where meetings can't be transcribed it stays enabled and a click announces instead of
    // starting.
    for (const Case& c : {
             Case{"idle", Phase::idle, true, "Transcribe this meeting", true, {"start"}},
             Case{"idle where meetings can't be transcribed",
                  Phase::idle,
                  false,
                  "Transcribe this meeting",
                  true,
                  {"announce"}},
             Case{"starting", Phase::starting, true, "Starting…", false, {}},
             Case{"running", Phase::running, true, "Stop transcribing", true, {"stop"}},
             Case{"saving the last meeting", Phase::stopping, true, "Saving the meeting…", false, {}},
         }) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so the list compared below holds the calls of this click alone.
        fakes.meetingControls.calls.clear();
        fakes.companion.setMeetingsAvailable(c.available);
        fakes.meetingControls.setPhase(c.phase);
        EXPECT_EQ(card()->title(), c.title);
        EXPECT_EQ(card()->accessibleName(), c.title);
        EXPECT_EQ(card()->isEnabled(), c.enabled);
        // Clicked in the disabled cases too, where the recorded calls must stay empty.
        card()->click();
        EXPECT_EQ(fakes.meetingControls.calls, c.calls);
        EXPECT_EQ(rows().size(), 3) << "a click changes nothing on the page";
    }
    // Read in the last phase of the table, while a meeting is being saved.
    EXPECT_FALSE(card()->subtitle().contains("nothing is uploaded"));
}

TEST_F(PanelMeetingsContentTest, ARowOpensTheMeetingsSummaryAndTranscript)
{
    row(0)->click();
    EXPECT_EQ(page->openedMeetingID(), sync.id);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(countShown());
    EXPECT_EQ(backSymbol(), "list.bullet");
    EXPECT_EQ(texts("meetingTitle"), QStringList{"Weekly <b>sync</b>"});
    EXPECT_EQ(texts("sectionLabel"), QStringList({"SUMMARY", "ACTION ITEMS"}));
    EXPECT_EQ(texts("summaryText"), QStringList{"We agreed to ship."});
    EXPECT_TRUE(visible<QLabel>("summaryText").first()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(texts("actionItemText"), QStringList({"send the deck", "book the room"}));
    // Ticks come in the order of the action items: the first item is open, the second done and
    // therefore also struck through.
    const QList<InkSymbol*> ticks = visible<InkSymbol>("tick");
    EXPECT_EQ(ticks.at(0)->name(), "circle");
    EXPECT_EQ(ticks.at(1)->name(), "checkmark.circle.fill");
    EXPECT_TRUE(visible<QLabel>("actionItemText").at(1)->font().strikeOut());

    // Tab 1 is the transcript and tab 0 the summary.
    visible<PlainButton>("tab").at(1)->click();
    EXPECT_EQ(page->detailTabSelection(), MeetingDetailView::Tab::transcript);
    EXPECT_EQ(texts("speaker"), QStringList({"You", "Others", "You"}));
    EXPECT_EQ(texts("segmentText"), QStringList({"hi all", "hello", "let's start"}));

    // Back to the list; the next meeting opens on the tab last chosen and shows what it lacks.
    header()->backButton()->click();
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(countShown());
    // Opens quick, which has neither segments nor a summary. The transcript tab is still chosen,
    // so its notice comes first.
    row(1)->click();
    EXPECT_EQ(texts("notice"), QStringList{"Nothing was captured in this meeting."});
    visible<PlainButton>("tab").at(0)->click();
    EXPECT_EQ(texts("notice"), QStringList{"No summary was generated for this meeting."});
    EXPECT_TRUE(texts("sectionLabel").isEmpty());

    // Back works in two steps: from the meeting to the list, then from the list to the home page.
    header()->backButton()->click();
    EXPECT_TRUE(fakes.shownPages.isEmpty()) << "the first back only closes the meeting";
    header()->backButton()->click();
    EXPECT_EQ(fakes.shownPages, QList{PanelPageId::home});
}

TEST_F(PanelMeetingsContentTest, TickingAnActionItemRewritesTheFile)
{
    row(0)->click();
    // Sync is row 0 on the page but entry 1 in the file, after late. A missing key would read as
    // false, so the checks for true are the ones that prove the field is there.
    auto isDone = [this](int item) {
        return file().at(1).toObject().value("actionItems").toArray().at(item).toObject().value("isDone").toBool();
    };
    visible<PlainButton>("actionItem").at(0)->click();
    EXPECT_TRUE(isDone(0));
    EXPECT_EQ(visible<InkSymbol>("tick").at(0)->name(), "checkmark.circle.fill");
    // The second item starts out done, so one click must clear it.
    visible<PlainButton>("actionItem").at(1)->click();
    EXPECT_FALSE(isDone(1));
    // Opens a second store on the same folder, which shows that the saved form loads again with
    // the tick in place.
    EXPECT_TRUE(fakes.openMeetings()->meetings().at(1).actionItems->at(0).isDone);

    visible<PlainButton>("actionItem").at(0)->click();
    EXPECT_FALSE(isDone(0)) << "a second click unticks";
    EXPECT_EQ(page->openedMeetingID(), sync.id);
}

TEST_F(PanelMeetingsContentTest, DeletingFromTheDetailReturnsToTheList)
{
    row(0)->click();
    // With a meeting open, the visible trash is the one in the detail view, so no hover is needed.
    visible<PlainButton>("deleteMeetingButton").first()->click();
    EXPECT_EQ(page->openedMeetingID(), std::nullopt);
    EXPECT_EQ(texts("meetingTitle"), QStringList({"Meeting", "Late call"}));
    EXPECT_EQ(count(), "2");
    EXPECT_EQ(file().size(), 2);
    // One deletion must leave exactly one such line in the log.
    EXPECT_EQ(fakes.meetingsFolder.logged(QStringLiteral("[info] meeting − removed 1")), 1);
}

TEST_F(PanelMeetingsContentTest, OnlyTheHoveredRowOffersItsTrashWhichDeletesWithoutOpening)
{
    EXPECT_TRUE(visible("deleteMeetingButton").isEmpty());
    // Both rows are entered with no leave between them, so the second hover must itself take the
    // trash away from the first row.
    hover(row(0));
    hover(row(1));
    const QList<PlainButton*> trash = visible<PlainButton>("deleteMeetingButton");
    ASSERT_EQ(trash.size(), 1);
    EXPECT_TRUE(row(1)->isAncestorOf(trash.first()));
    // Reads the colour from the symbol's palette, for the role it draws with, so nothing has to be
    // painted.
    const InkSymbol* symbol = trash.first()->findChild<InkSymbol*>();
    EXPECT_EQ(symbol->palette().color(symbol->foregroundRole()), PanelColors::adaptiveTextColor(0.52))
        << "the list keeps the ink of what it holds";
    // The trash lies inside a clickable row; the click must delete quick and not also open it.
    trash.first()->click();
    EXPECT_EQ(page->openedMeetingID(), std::nullopt);
    EXPECT_EQ(texts("meetingTitle"), QStringList({"Weekly <b>sync</b>", "Late call"}));
    EXPECT_TRUE(visible("deleteMeetingButton").isEmpty()) << "nothing is hovered after a delete";

    page->findChild<QWidget*>("clearAllFooter")->findChild<PlainButton*>()->click();
    EXPECT_FALSE(visible("emptyState").isEmpty());
    EXPECT_EQ(count(), "0");
    EXPECT_TRUE(visible("clearAllFooter").isEmpty());
    // Clearing leaves an empty array in the file rather than deleting the file.
    EXPECT_EQ(fakes.meetingsFolder.bytes(YorbMeetingStore::fileName), QByteArray("[]"));
    EXPECT_EQ(card()->title(), "Transcribe this meeting");
}

TEST_F(PanelMeetingsContentTest, WhileTheFirstMeetingIsUnderWayTheEmptyPageSaysSoInsteadOfAskingForOne)
{
    // The fixture starts with three meetings, so they are cleared to bring up the empty state.
    page->findChild<QWidget*>("clearAllFooter")->findChild<PlainButton*>()->click();
    // Zero or several empty states give a text that matches no expected headline, so the
    // comparison fails with a readable message instead of reading from an empty list.
    const auto headline = [&] {
        const QList<EmptyState*> shown = visible<EmptyState>("emptyState");
        return shown.size() == 1 ? shown.first()->headline()->text() : QStringLiteral("(no single empty state)");
    };
    // Idle comes last, so the ordinary headline has to return after the busy phases.
    for (const auto& [phase, text] : {std::pair{Phase::starting, "Your first meeting is on its way."},
                                      std::pair{Phase::running, "Your first meeting is on its way."},
                                      std::pair{Phase::stopping, "Your first meeting is on its way."},
                                      std::pair{Phase::idle, "No meetings yet."}}) {
        fakes.meetingControls.setPhase(phase);
        EXPECT_EQ(headline(), QString::fromUtf8(text)) << int(phase);
    }
}

TEST_F(PanelMeetingsContentTest, AMeetingSavedWhileThePageIsShownAppears)
{
    // Opens late, so the new meeting arrives while a detail view is on screen.
    row(2)->click();
    SavedMeeting fresh = quick;
    // The copy needs an id of its own to count as another meeting and not as quick again.
    fresh.id = QUuid::createUuid();
    fresh.title = QStringLiteral("Just now");
    fresh.startedAt = at(14, 17, 0);
    fresh.endedAt = at(14, 17, 30);
    fakes.meetingStore->add(fresh);
    EXPECT_EQ(page->openedMeetingID(), late.id) << "the open meeting stays open";
    EXPECT_EQ(texts("meetingTitle"), QStringList{"Late call"});
    header()->backButton()->click();
    // Its start at 17:00 is later than sync's 09:05, so it belongs at the top.
    EXPECT_EQ(texts("meetingTitle").first(), "Just now");
    EXPECT_EQ(count(), "4");
}

TEST_F(PanelMeetingsContentTest, AChangeTheFileCantTakeKeepsTheMeetingsAndSaysSo)
{
    EXPECT_FALSE(errorShown());
    // Blocked after the page has loaded, so the three meetings are in memory and just the saving
    // fails.
    blockWrites();
    // Without the hover no trash is visible, and the next line would take the first of an empty
    // list.
    hover(row(0));
    visible<PlainButton>("deleteMeetingButton").first()->click();
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(rows().size(), 3);
    // Called directly; a failed clear must leave the rows as they are, just like a failed delete.
    page->clearAll();
    EXPECT_EQ(rows().size(), 3);
    row(0)->click();
    visible<PlainButton>("actionItem").at(0)->click();
    EXPECT_EQ(visible<InkSymbol>("tick").at(0)->name(), "circle") << "the tick the file didn't take is not shown";
    EXPECT_TRUE(errorShown());
    // The store's own list must also be unchanged, or page and file would drift apart.
    EXPECT_EQ(fakes.meetingStore->meetings().size(), 3);
}

// A screen reader toggles a checkable button instead of clicking it: the tabs and ticks answer that too.
TEST_F(PanelMeetingsContentTest, AScreenReadersToggleSwitchesTheTabAndTicksTheItem)
{
    // Goes through Qt's accessibility interface, as assistive software does. For a button Qt
    // performs this action with toggle(), which emits toggled but not clicked, so a handler tied
    // to clicked alone would miss it. The toggle action is offered for checkable buttons, hence
    // the check of the action names first.
    const auto toggle = [](QWidget* button) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    row(0)->click();
    toggle(visible<PlainButton>("actionItem").at(0));
    // Entry 1 of the file is sync, the meeting in row 0. Reading the file shows that the toggle
    // was saved and did not merely change the button's look.
    EXPECT_TRUE(file().at(1).toObject().value("actionItems").toArray().at(0).toObject().value("isDone").toBool());
    toggle(visible<PlainButton>("tab").at(1));
    EXPECT_EQ(page->detailTabSelection(), MeetingDetailView::Tab::transcript);
    EXPECT_EQ(texts("speaker"), QStringList({"You", "Others", "You"}));
}
