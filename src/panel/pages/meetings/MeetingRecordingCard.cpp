/*
 * Draws the button for starting and stopping a meeting and rewords it for the phase it is given.
 * showPhase stores the phase and turns it, through lookOf, into symbol, texts, ink and the enabled
 * flag; paintEvent later reads the stored phase for the fill and the edge. Nothing here asks the
 * meeting flow for its phase, so the owner has to pass on each change and handle the click.
 */
#include "panel/pages/meetings/MeetingRecordingCard.h"

#include "glass/PanelColors.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kolvi {

namespace {

struct Look {
    const char* symbol;
    const char* title;
    const char* subtitle;
};

// The transcript is made here, and sent to the AI service for the summary when the meeting stops.
const char* const idleSubtitle = "Transcribed on this computer, summarized by the AI service";

// Idle leaves the switch and shares the last return with any value outside the enumerators. With
// no default case, a compiler can warn when a new phase is left out.
Look lookOf(MeetingFlow::Phase phase)
{
    switch (phase) {
    case MeetingFlow::Phase::idle:
        break;
    case MeetingFlow::Phase::starting:
        return {"record.circle", "Starting…", idleSubtitle};
    case MeetingFlow::Phase::running:
        return {"stop.circle.fill", "Stop transcribing", "Both sides are being transcribed on this computer"};
    case MeetingFlow::Phase::stopping:
        return {"record.circle", "Saving the meeting…", "The AI service is summarizing the transcript"};
    }
    return {"record.circle", "Transcribe this meeting", idleSubtitle};
}

} // namespace

QColor MeetingRecordingCard::red(qreal opacity)
{
    return QColor::fromRgbF(1.0f, 0.35f, 0.33f, float(opacity));
}

MeetingRecordingCard::MeetingRecordingCard(QWidget* parent)
    : PlainButton(parent)
    , m_symbol(new InkSymbol(QString(), 17))
    , m_title(PageChrome::text(QString(), 13.5, QFont::DemiBold, 1))
    , m_subtitle(PageChrome::text(QString(), 11.5, QFont::Normal, 0.52))
{
    // The card is as wide as the page and no wider: a longer subtitle takes a second line.
    m_subtitle->setWordWrap(true);
    setObjectName(QStringLiteral("recordingCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(11);
    row->addWidget(m_symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    adoptLabelWidgets();
    showPhase(Phase::idle);
}

void MeetingRecordingCard::showPhase(Phase phase)
{
    // Stored before anything else, since isRecording() reads it for the ink below and again in
    // paintEvent.
    m_phase = phase;
    const Look look = lookOf(phase);
    m_symbol->setName(QString::fromUtf8(look.symbol));
    PageChrome::setForeground(m_symbol, isRecording() ? red() : PanelColors::adaptiveTextColor(1));
    m_title->setText(QString::fromUtf8(look.title));
    m_subtitle->setText(QString::fromUtf8(look.subtitle));
    setAccessibleName(m_title->text());
    setAccessibleDescription(m_subtitle->text());
    // A disabled button emits no clicked signal for the pointer, so a click comes in idle or
    // running only, and isRecording() is enough to tell a start from a stop.
    setEnabled(phase == Phase::idle || phase == Phase::running);
    update();
}

QString MeetingRecordingCard::title() const
{
    return m_title->text();
}

QString MeetingRecordingCard::subtitle() const
{
    return m_subtitle->text();
}

void MeetingRecordingCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal edge = 0.5;
    // The pen is centred on the path, so the path moves in by half its width, 0.25, and the outer
    // side of the stroke lands on the widget's border instead of being cut off.
    const QRectF bounds = QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 13, 13);
    painter.fillPath(shape, isRecording() ? red(0.12) : PanelColors::white(0.06));
    painter.strokePath(shape, QPen(isRecording() ? red(0.45) : PanelColors::white(0.06), edge));
}

} // namespace kolvi
