/*
 * Builds the title and date labels of a meeting, stacked in one column. Both texts are worked out
 * once in the constructor from the meeting and the given time, so a later day or a renamed meeting
 * needs a new block.
 */
#include "panel/pages/meetings/MeetingTitleBlock.h"

#include "meetings/SavedMeeting.h"
#include "panel/kit/PageChrome.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kolvi {

namespace {

// A limit of one line gets a label that elides; a higher limit gets a wrapping label cut by its
// maximum height.
QLabel* titleLabel(const QString& title, const MeetingTitleBlock::Style& style)
{
    const QFont font = pixelFont(style.titleSize, QFont::DemiBold);
    QLabel* label = nullptr;
    if (style.lineLimit == 1) {
        auto* elided = new ElidedLabel;
        elided->setFullText(title);
        label = elided;
    } else {
        label = new QLabel(title);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The lines past the limit lie below the label's edge.
        label->setMaximumHeight(QFontMetrics(font).lineSpacing() * style.lineLimit);
    }
    // Shows a title that contains markup as it is written, for either kind of label.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    PageChrome::setInk(label, 1);
    return label;
}

} // namespace

MeetingTitleBlock::MeetingTitleBlock(const SavedMeeting& meeting, const QDateTime& now, Style style, QWidget* parent)
    : QWidget(parent)
    , m_title(titleLabel(meeting.title, style))
    , m_date(PageChrome::text(dateLabel(meeting, now), 11.5, QFont::Normal, 0.52))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_title->setObjectName(QStringLiteral("meetingTitle"));
    m_date->setObjectName(QStringLiteral("meetingDate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style.spacing);
    column->addWidget(m_title);
    column->addWidget(m_date);
}

QString MeetingTitleBlock::dateLabel(const SavedMeeting& meeting, const QDateTime& now, const QLocale& locale)
{
    // Both times become local before their days are compared: 23:30 UTC on 2 March is already 3
    // March at UTC+1.
    const QDateTime started = meeting.startedAt.toLocalTime();
    const bool today = started.date() == now.toLocalTime().date();
    const QString when =
        locale.toString(started, today ? QStringLiteral("'Today at' HH:mm") : QStringLiteral("ddd d MMM 'at' HH:mm"));
    // The division drops the rest, so 179 seconds give 2; 40 seconds give 0, and an end before the
    // start a negative or zero count, which both become 1.
    const qint64 minutes = std::max<qint64>(1, meeting.startedAt.secsTo(meeting.endedAt) / 60);
    return when + QStringLiteral(" · ") + QString::number(minutes) + QStringLiteral(" min");
}

} // namespace kolvi
