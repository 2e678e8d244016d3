#pragma once

#include "meetings/SavedMeeting.h"
#include "panel/PanelPage.h"
#include "panel/PanelPageId.h"
#include "panel/kit/HoverTracker.h"
#include "panel/pages/meetings/MeetingDetailView.h"

#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace kolvi {

class Clock;
class CountBadge;
class MeetingRecordingCard;
class PanelCard;
class PanelCompanionState;
class PanelMeetingControls;
class PanelPageHeader;
class YorbMeetingStore;
struct PanelContext;

// The panel page of meetings: the card that starts and stops one, the saved meetings newest first
// with their date and length (the trash on the row under the pointer deletes one, the footer clears
// them all), and one meeting's detail when its row is clicked. It shows a snapshot of the meeting
// store, taken again whenever the store changes, so a meeting saved while the page is open appears
// on it; a change the store could not write keeps the meetings as they were and says so.
class PanelMeetingsContent : public PanelPage {
    Q_OBJECT
public:
    using MeetingDetailTab = MeetingDetailView::Tab;

    static constexpr int pageHeight = 540;

    explicit PanelMeetingsContent(const PanelContext& context, QWidget* parent = nullptr);

    const QList<SavedMeeting>& meetings() const { return m_meetings; }
    std::optional<QUuid> openedMeetingID() const { return m_openedMeetingID; }
    MeetingDetailTab detailTabSelection() const { return m_detailTab; }

    // Takes the store's meetings, latest start first; equal starts keep the store's order.
    void loadMeetings();
    // The card's click: stops the meeting it showed as recording, else starts one where this
    // computer can transcribe meetings and says why not where it can't.
    void toggleTranscription(bool isTranscribing);
    // Closes the open meeting, or leaves for the home page when none is open.
    void goBack();
    void openMeeting(const QUuid& meetingID);
    void selectTab(MeetingDetailTab tab);
    void deleteMeeting(const QUuid& meetingID);
    void clearAll();
    // Ticks the item as it was drawn, or unticks it.
    void toggleActionItem(const MeetingActionItem& item, const QUuid& meetingID);

private:
    struct Row {
        QString id;
        PanelCard* face;
        QWidget* trash;
    };

    // Runs a change of the store and shows or hides the error line by its outcome.
    bool writeStore(const std::function<bool()>& change);
    void clearHover();
    void showContent();
    QWidget* makeContent();
    QWidget* makeEmptyState() const;
    QWidget* makeList();
    QWidget* makeRow(const SavedMeeting& meeting);
    void showHover();

    YorbMeetingStore& m_store;
    PanelMeetingControls& m_controls;
    PanelCompanionState& m_companion;
    Clock& m_clock;
    std::function<void(PanelPageId)> m_showPage;
    QList<SavedMeeting> m_meetings;
    std::optional<QUuid> m_openedMeetingID;
    MeetingDetailTab m_detailTab = MeetingDetailTab::summary;
    // The page's own store changes are drawn once, when they are done.
    bool m_writingStore = false;
    PanelPageHeader* m_header;
    CountBadge* m_count;
    MeetingRecordingCard* m_card;
    QLabel* m_error;
    HoverTracker m_hover;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QList<Row> m_rows;
};

} // namespace kolvi
