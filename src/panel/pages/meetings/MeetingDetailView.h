#pragma once

#include "meetings/SavedMeeting.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace kolvi {

// One meeting inside the meetings page: its title and date with a delete button, the Summary and
// Transcript tabs, and the chosen tab: the summary with the action items to tick, or what each side
// said. It shows the meeting as given and hands every click to the page.
class MeetingDetailView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { summary, transcript };

    struct Actions {
        std::function<void()> deleteMeeting;
        std::function<void(Tab)> selectTab;
        std::function<void(const MeetingActionItem&)> toggleActionItem;
    };

    // The tick's blue, and the colour of "You" in the transcript.
    static QColor tickBlue();

    MeetingDetailView(const SavedMeeting& meeting, const QDateTime& now, Tab tab, Actions actions,
                      QWidget* parent = nullptr);

private:
    QWidget* makeHeader(const SavedMeeting& meeting, const QDateTime& now);
    QWidget* makeTabBar(Tab selected);
    QWidget* makeSummary(const SavedMeeting& meeting);
    QWidget* makeTranscript(const SavedMeeting& meeting);
    QWidget* makeActionItem(const MeetingActionItem& item);

    Actions m_actions;
};

} // namespace kolvi
