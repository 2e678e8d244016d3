/*
 * Runs the meetings page from two pieces of state: m_meetings, a sorted copy of the store, and
 * m_openedMeetingID, which chooses between the list and one meeting's detail. Opening, closing,
 * switching tabs and deleting change that state and end in showContent, which discards the content
 * widget and builds a new one; only hover highlights are changed in place. Clicks on the card go
 * to the meeting controls, whose phaseChanged signal brings the card up to date. The page's own
 * store changes pass through writeStore, which mutes the reload on meetingsChanged, so the methods
 * that call it reload afterwards.
 */
#include "panel/pages/meetings/PanelMeetingsContent.h"

#include "meetings/YorbMeetingStore.h"
#include "panel/PanelCompanionState.h"
#include "panel/PanelContext.h"
#include "panel/PanelMeetingControls.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/EmptyState.h"
#include "panel/kit/HoverTracker.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/pages/meetings/MeetingRecordingCard.h"
#include "panel/pages/meetings/MeetingTitleBlock.h"
#include "platform/Clock.h"
#include "ui/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kolvi {

namespace {

// The layout makes the new holder the parent of the view, so the caller only has to place the
// holder.
QWidget* withMargins(QWidget* view, QMargins margins)
{
    auto* holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(view);
    return holder;
}

} // namespace

// Members are initialized in the order the class declares them, not the order written here. The
// count badge and the column are both made from m_header, so it has to stay declared before them.
PanelMeetingsContent::PanelMeetingsContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_store(context.meetingStore)
    , m_controls(context.meetingControls)
    , m_companion(context.companion)
    , m_clock(context.clock)
    , m_showPage(context.showPage)
    , m_header(new PanelPageHeader(QStringLiteral("Meetings"), context.clock, {.hoverEffects = false, .bottom = 10}))
    , m_count(m_header->addCountBadge(0))
    , m_card(new MeetingRecordingCard)
    , m_error(PageChrome::text(QStringLiteral("Couldn't save the change to the meetings. Try again."), 11.5,
                               QFont::Normal, 0.75))
    , m_column(PageOpening::open(this, context, m_header, {.height = pageHeight, .back = [this] { goBack(); }}))
{
    m_card->showPhase(m_controls.phase());
    connect(m_card, &QAbstractButton::clicked, this, [this] { toggleTranscription(m_card->isRecording()); });
    connect(&m_controls, &PanelMeetingControls::phaseChanged, this, [this] {
        m_card->showPhase(m_controls.phase());
        // Only the empty state's wording depends on the phase. A list or an open meeting is left
        // alone, so it isn't rebuilt and keeps its scroll position when a recording starts or
        // stops.
        if (m_meetings.isEmpty() && !m_openedMeetingID)
            showContent();
    });
    m_column->addWidget(withMargins(m_card, QMargins(16, 0, 16, 12)));

    m_error->setObjectName(QStringLiteral("errorLine"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 0, 16, 8);
    m_error->hide();
    m_column->addWidget(m_error);

    connect(&m_hover, &HoverTracker::hoveredIdChanged, this, &PanelMeetingsContent::showHover);
    connect(&m_store, &YorbMeetingStore::meetingsChanged, this, [this] {
        // A reload in the middle of deleteMeeting would draw the page before the opened ID is
        // reset, so a signal that arrives during the page's own write is passed over.
        if (!m_writingStore)
            loadMeetings();
    });
    loadMeetings();
}

void PanelMeetingsContent::loadMeetings()
{
    m_meetings = m_store.meetings();
    std::stable_sort(m_meetings.begin(), m_meetings.end(),
                     [](const SavedMeeting& a, const SavedMeeting& b) { return a.startedAt > b.startedAt; });
    showContent();
}

void PanelMeetingsContent::toggleTranscription(bool isTranscribing)
{
    // Stopping comes before the availability check, so a running meeting can be stopped even if a
    // new one could not be started now.
    if (isTranscribing)
        m_controls.stopMeeting();
    else if (m_companion.meetingTranscriptionAvailable())
        m_controls.startMeeting();
    else
        m_controls.announceUnavailable();
}

void PanelMeetingsContent::goBack()
{
    if (!m_openedMeetingID) {
        m_showPage(PanelPageId::home);
        return;
    }
    m_openedMeetingID.reset();
    showContent();
}

void PanelMeetingsContent::openMeeting(const QUuid& meetingID)
{
    // m_detailTab is left as it is, so a meeting opens on the tab chosen last, and on the summary
    // the first time.
    m_openedMeetingID = meetingID;
    showContent();
}

void PanelMeetingsContent::selectTab(MeetingDetailTab tab)
{
    m_detailTab = tab;
    showContent();
}

void PanelMeetingsContent::deleteMeeting(const QUuid& meetingID)
{
    if (!writeStore([&] { return m_store.remove(meetingID); }))
        return;
    // meetingID can refer to the copy held by the clicked button's handler, and loadMeetings
    // discards that button with the old content. It is therefore read before the reload and not
    // after it.
    if (m_openedMeetingID == meetingID)
        m_openedMeetingID.reset();
    clearHover();
    loadMeetings();
}

void PanelMeetingsContent::clearAll()
{
    if (!writeStore([this] { return m_store.clear(); }))
        return;
    m_openedMeetingID.reset();
    clearHover();
    loadMeetings();
}

void PanelMeetingsContent::toggleActionItem(const MeetingActionItem& item, const QUuid& meetingID)
{
    writeStore([&] { return m_store.setActionItemDone(meetingID, item.id, !item.isDone); });
    // Drawn again from the store either way, so the row shows what the store holds.
    loadMeetings();
}

// The flag covers just the call of change and is set back to false, not to its former value, so
// one change must not run another through this method. A later success hides the error line that
// an earlier failure left.
bool PanelMeetingsContent::writeStore(const std::function<bool()>& change)
{
    m_writingStore = true;
    const bool written = change();
    m_writingStore = false;
    m_error->setVisible(!written);
    return written;
}

// Gives the tracker its own current ID as the one being left, because a row that is about to be
// discarded can't be relied on to report the pointer leaving it.
void PanelMeetingsContent::clearHover()
{
    m_hover.leave(m_hover.hoveredId());
}

void PanelMeetingsContent::showContent()
{
    const bool detailOpen = m_openedMeetingID.has_value();
    m_count->setCount(m_meetings.size());
    m_count->setVisible(!detailOpen);
    m_header->setBackSymbol(detailOpen ? QStringLiteral("list.bullet") : QStringLiteral("house.fill"));
    m_header->backButton()->setAccessibleName(detailOpen ? QStringLiteral("Back to meetings")
                                                         : QStringLiteral("Back to Home"));
    // The rows hold plain pointers into the content, so they are dropped before it is discarded; a
    // hover change in between would otherwise reach widgets that are on their way out.
    m_rows.clear();
    PageChrome::discard(m_content);
    m_content = makeContent();
    m_column->addWidget(m_content, 1);
    // Now, not at the layout's next turn: what the page shows follows its state at once.
    m_content->show();
    // New rows are made with their trash button not yet hidden, so this pass is also what hides it
    // on the rows that aren't hovered.
    showHover();
}

QWidget* PanelMeetingsContent::makeContent()
{
    // An empty optional equals no ID, so with no meeting open the search runs to the end and the
    // list or the empty state is made.
    const auto opened = std::find_if(m_meetings.cbegin(), m_meetings.cend(),
                                     [this](const SavedMeeting& meeting) { return meeting.id == m_openedMeetingID; });
    if (opened != m_meetings.cend()) {
        // Copied because opened points into m_meetings, which the next loadMeetings replaces while
        // the detail's callbacks may still be held.
        const QUuid id = opened->id;
        return new MeetingDetailView(
            *opened, m_clock.now(), m_detailTab,
            {
                .deleteMeeting = [this, id] { deleteMeeting(id); },
                .selectTab = [this](MeetingDetailTab tab) { selectTab(tab); },
                .toggleActionItem = [this, id](const MeetingActionItem& item) { toggleActionItem(item, id); },
            });
    }
    return m_meetings.isEmpty() ? makeEmptyState() : makeList();
}

QWidget* PanelMeetingsContent::makeEmptyState() const
{
    // While the first meeting is being transcribed or saved, asking the user to start one would be wrong.
    const bool underWay = m_controls.phase() != MeetingFlow::Phase::idle;
    auto* empty = underWay
        ? new EmptyState(QStringLiteral("waveform"), QStringLiteral("Your first meeting is on its way."),
                         QStringLiteral("It shows up here once you stop transcribing and its summary is ready."))
        : new EmptyState(QStringLiteral("waveform"), QStringLiteral("No meetings yet."),
                         QStringLiteral("Start a call and hit transcribe — or just say \"start transcribing\". The "
                                        "transcript is made on this computer and sent to the AI service for the "
                                        "summary."));
    empty->setObjectName(QStringLiteral("emptyState"));
    empty->layout()->setContentsMargins(60, 0, 60, 0);
    return empty;
}

QWidget* PanelMeetingsContent::makeList()
{
    auto* rows = new QWidget;
    rows->setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(16, 0, 16, 8);
    stack->setSpacing(6);
    for (const SavedMeeting& meeting : m_meetings)
        stack->addWidget(makeRow(meeting));
    // Takes up the spare height, so a few rows stay at the top instead of spreading over the page.
    stack->addStretch(1);
    return PageChrome::listWithClearAllFooter(new PanelScrollArea(rows), QStringLiteral("Clear all meetings"),
                                              [this] { clearAll(); });
}

// The whole row is a button that opens the meeting, with the trash as a second button inside it.
// The inner button takes its own presses, so deleting a meeting doesn't open it as well.
QWidget* PanelMeetingsContent::makeRow(const SavedMeeting& meeting)
{
    auto* row = new PlainButton;
    row->setObjectName(QStringLiteral("meetingRow"));
    row->setAccessibleName(meeting.title);
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* face = new PanelCard(12, 0.04, 0);
    rowLayout->addWidget(face);
    auto* content = new QHBoxLayout(face);
    content->setContentsMargins(14, 10, 14, 10);
    content->setSpacing(10);
    content->addWidget(new MeetingTitleBlock(meeting, m_clock.now(), {.lineLimit = 1, .titleSize = 13, .spacing = 4}),
                       1);
    content->addSpacing(8);
    PlainButton* trash = PageChrome::trashButton(QStringLiteral("Delete this meeting"));
    trash->setObjectName(QStringLiteral("deleteMeetingButton"));
    trash->setToolTip(QStringLiteral("Delete this meeting"));
    // Keeps its room while hidden, so the row's height never jumps under the pointer.
    QSizePolicy policy = trash->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    trash->setSizePolicy(policy);
    const QUuid id = meeting.id;
    connect(trash, &QAbstractButton::clicked, this, [this, id] { deleteMeeting(id); });
    content->addWidget(trash);
    connect(row, &QAbstractButton::clicked, this, [this, id] { openMeeting(id); });
    // The tracker and the Row entry get the same string form of the ID, since showHover matches
    // the two as text.
    m_hover.track(row, id.toString());
    m_rows.append({id.toString(), face, trash});
    return row;
}

void PanelMeetingsContent::showHover()
{
    for (const Row& row : m_rows) {
        const bool hovered = m_hover.hoveredId() == row.id;
        // 0.04 is also the opacity makeRow gives a new card, so a row that loses the pointer
        // returns to its first look.
        row.face->setFillOpacity(hovered ? 0.06 : 0.04);
        row.trash->setVisible(hovered);
    }
}

} // namespace kolvi
