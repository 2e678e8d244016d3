/*
 * Builds the page of one saved meeting: a header, a tab bar, and below them the summary or the
 * transcript in a scroll area. All of it is made in the constructor from the meeting and tab
 * passed in, and no method updates it later. Presses go out through the callbacks in m_actions, so
 * a new tab or a ticked item shows only once the owner builds a new view. The free functions at
 * the top supply the shared layouts and label styles.
 */
#include "panel/pages/meetings/MeetingDetailView.h"

#include "glass/PanelColors.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/pages/meetings/MeetingTitleBlock.h"
#include "ui/PlainButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// AlignTop keeps the rows together at the top when the owner is taller than they need, instead of
// spreading them over its height.
QVBoxLayout* column(QWidget* owner, int spacing, QMargins margins = {})
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

// Returns the view it was given, so that a new widget can be wrapped in the call that creates it.
QWidget* transparent(QWidget* view)
{
    view->setAttribute(Qt::WA_TranslucentBackground);
    return view;
}

QLabel* sectionLabel(const QString& text)
{
    QLabel* label = PageChrome::text(text, 10, QFont::DemiBold, 0.52);
    // The spacing is set on a copy of the label's own font, which keeps the size and weight chosen
    // above.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    label->setObjectName(QStringLiteral("sectionLabel"));
    return label;
}

// Wrapping text the user can select and copy.
QLabel* readableText(const QString& text, qreal pixelSize, const QString& objectName)
{
    QLabel* label = PageChrome::text(text, pixelSize, QFont::Normal, 0.75);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* notice(const QString& text)
{
    QLabel* label = PageChrome::text(text, 12.5, QFont::Normal, 0.52);
    label->setObjectName(QStringLiteral("notice"));
    label->setWordWrap(true);
    return label;
}

} // namespace

// Marks both the ticks of finished items and the user's own name in the transcript.
QColor MeetingDetailView::tickBlue()
{
    return QColor::fromRgbF(0.27f, 0.56f, 1.0f);
}

// The callbacks are called without a check when their control is used, so the owner must supply
// deleteMeeting, selectTab and toggleActionItem. They are kept in m_actions for as long as the
// view lives.
MeetingDetailView::MeetingDetailView(const SavedMeeting& meeting, const QDateTime& now, Tab tab, Actions actions,
                                     QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("meetingDetail"));
    transparent(this);
    QVBoxLayout* layout = column(this, 0);
    layout->addWidget(makeHeader(meeting, now));
    layout->addWidget(makeTabBar(tab), 0, Qt::AlignLeft);

    // Only the chosen tab's content is built. The stretch of 1 gives the scroll area the height
    // left under the header and the tab bar.
    layout->addWidget(new PanelScrollArea(tab == Tab::summary ? makeSummary(meeting) : makeTranscript(meeting)), 1);
}

QWidget* MeetingDetailView::makeHeader(const SavedMeeting& meeting, const QDateTime& now)
{
    QWidget* header = transparent(new QWidget);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 12);
    row->setSpacing(10);
    row->addWidget(new MeetingTitleBlock(meeting, now, {.lineLimit = 2, .titleSize = 17, .spacing = 3}), 1,
                   Qt::AlignTop);
    row->addSpacing(8);
    PlainButton* trash = PageChrome::trashButton(QStringLiteral("Delete this meeting"));
    trash->setObjectName(QStringLiteral("deleteMeetingButton"));
    trash->setToolTip(QStringLiteral("Delete this meeting"));
    connect(trash, &QAbstractButton::clicked, this, [this] { m_actions.deleteMeeting(); });
    row->addWidget(trash, 0, Qt::AlignTop);
    return header;
}

QWidget* MeetingDetailView::makeTabBar(Tab selected)
{
    struct TabLook {
        Tab tab;
        const char* symbol;
        const char* title;
    };
    auto* bar = new PanelCard(PanelCard::capsule, 0.05, 0);
    bar->setObjectName(QStringLiteral("tabBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    // The list exists only for the loop, so the connection below copies the tab out of look
    // instead of keeping the reference.
    for (const TabLook& look :
         {TabLook{Tab::summary, "sparkles", "Summary"}, TabLook{Tab::transcript, "text.alignleft", "Transcript"}}) {
        const bool isSelected = look.tab == selected;
        // The selected tab gets a visible plate and full ink; the other keeps the same size with
        // its plate at opacity 0, so the choice doesn't shift the layout.
        auto* face = new PanelCard(PanelCard::capsule, isSelected ? 0.1 : 0, 0);
        auto* faceRow = new QHBoxLayout(face);
        faceRow->setContentsMargins(14, 6, 14, 6);
        faceRow->addWidget(PageChrome::symbolTitleLabel(QString::fromUtf8(look.symbol), QString::fromUtf8(look.title)));
        PageChrome::setInk(face, isSelected ? 1 : 0.52);
        auto* button = new PlainButton;
        button->setObjectName(QStringLiteral("tab"));
        button->setAccessibleName(QString::fromUtf8(look.title));
        button->setCheckable(true);
        // Set before the connection is made: setChecked emits toggled when it changes the state,
        // and would otherwise call selectTab while the view is still being built.
        button->setChecked(isSelected);
        auto* buttonRow = new QHBoxLayout(button);
        buttonRow->setContentsMargins(0, 0, 0, 0);
        buttonRow->addWidget(face);
        button->adoptLabelWidgets();
        // A checkable button unchecks itself on a click; the page decides what is selected. Toggled,
        // not clicked: a screen reader toggles a checkable button without clicking it.
        connect(button, &QAbstractButton::toggled, this, [this, tab = look.tab] { m_actions.selectTab(tab); });
        // A press on the tab already selected toggles it off and reports that same tab, so
        // selectTab must cope with being given the current one.
        row->addWidget(button);
    }
    // The holder carries the outer margins, and the stretch after the bar keeps the capsule only
    // as wide as its two tabs.
    QWidget* holder = transparent(new QWidget);
    auto* margins = new QHBoxLayout(holder);
    margins->setContentsMargins(16, 0, 16, 12);
    margins->addWidget(bar);
    margins->addStretch(1);
    return holder;
}

QWidget* MeetingDetailView::makeSummary(const SavedMeeting& meeting)
{
    QWidget* content = transparent(new QWidget);
    QVBoxLayout* layout = column(content, 18, QMargins(16, 0, 16, 18));
    // A meeting without a list of action items is treated like one with an empty list.
    const QList<MeetingActionItem> items = meeting.actionItems.value_or(QList<MeetingActionItem>());
    // The notice needs both to be lacking. With an empty summary and two items, the page shows
    // just the ACTION ITEMS section.
    if (meeting.summary.isEmpty() && items.isEmpty())
        layout->addWidget(notice(QStringLiteral("No summary was generated for this meeting.")));
    if (!meeting.summary.isEmpty()) {
        auto* section = new QVBoxLayout;
        section->setSpacing(7);
        section->addWidget(sectionLabel(QStringLiteral("SUMMARY")));
        section->addWidget(readableText(meeting.summary, 13.5, QStringLiteral("summaryText")));
        layout->addLayout(section);
    }
    if (!items.isEmpty()) {
        auto* section = new QVBoxLayout;
        section->setSpacing(9);
        section->addWidget(sectionLabel(QStringLiteral("ACTION ITEMS")));
        for (const MeetingActionItem& item : items)
            section->addWidget(makeActionItem(item));
        layout->addLayout(section);
    }
    return content;
}

// The tick, the ink and the strike-out are fixed from item.isDone when the row is built and don't
// follow the button's checked state. The callback gets a copy of the item from that moment, so
// isDone still holds the value from before the press.
QWidget* MeetingDetailView::makeActionItem(const MeetingActionItem& item)
{
    auto* button = new PlainButton;
    button->setObjectName(QStringLiteral("actionItem"));
    button->setAccessibleName(item.text);
    button->setCheckable(true);
    // As with the tabs, checked before the connection, or building the row of a finished item
    // would report a toggle.
    button->setChecked(item.isDone);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* tick = new InkSymbol(item.isDone ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 14);
    tick->setObjectName(QStringLiteral("tick"));
    PageChrome::setForeground(tick, item.isDone ? tickBlue() : PanelColors::adaptiveTextColor(0.52));
    // The tick is aligned to the top, so it stays beside the first line when a long item wraps.
    row->addWidget(tick, 0, Qt::AlignTop);
    QLabel* text = PageChrome::text(item.text, 13, QFont::Normal, item.isDone ? 0.52 : 1);
    text->setObjectName(QStringLiteral("actionItemText"));
    text->setWordWrap(true);
    QFont font = text->font();
    font.setStrikeOut(item.isDone);
    text->setFont(font);
    row->addWidget(text, 1);
    button->adoptLabelWidgets();
    // Toggled, as a screen reader's toggle is no click.
    connect(button, &QAbstractButton::toggled, this, [this, item] { m_actions.toggleActionItem(item); });
    return button;
}

QWidget* MeetingDetailView::makeTranscript(const SavedMeeting& meeting)
{
    QWidget* content = transparent(new QWidget);
    QVBoxLayout* layout = column(content, 12, QMargins(16, 0, 16, 18));
    if (meeting.segments.isEmpty())
        layout->addWidget(notice(QStringLiteral("Nothing was captured in this meeting.")));
    // Each segment gets its own row, in the order of the list: nothing is sorted, and neighbours
    // with the same speaker aren't merged.
    for (const MeetingSegment& segment : meeting.segments) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // There are only two names: a speaker other than you is shown as Others, in the fainter
        // ink and without the blue.
        const bool you = segment.speaker == MeetingSpeaker::you;
        QLabel* speaker =
            PageChrome::text(you ? QStringLiteral("You") : QStringLiteral("Others"), 11.5, QFont::DemiBold, 0.52);
        speaker->setObjectName(QStringLiteral("speaker"));
        if (you)
            PageChrome::setForeground(speaker, tickBlue());
        // One fixed width for both names makes the texts start on the same vertical line.
        speaker->setFixedWidth(52);
        // One point of space above the name moves the smaller type, 11.5 against 13, down toward
        // the first line of the text.
        speaker->setContentsMargins(0, 1, 0, 0);
        row->addWidget(speaker, 0, Qt::AlignTop);
        row->addWidget(readableText(segment.text, 13, QStringLiteral("segmentText")), 1);
        layout->addLayout(row);
    }
    return content;
}

} // namespace kolvi
