/*
 * Builds one task's card as a single large button, with a smaller delete button inside it. The
 * tile and the two labels let mouse events through, so a click on them reaches the card, while the
 * delete button takes its own clicks and reports them as deleteClicked. The card doesn't track the
 * pointer itself: its owner calls setHovered(), which shows the delete button and starts the
 * easing that paintEvent() reads for the plate's strength.
 */
#include "panel/pages/agents/AgentTaskCard.h"

#include "agent/AgentAccentColor.h"
#include "glass/ColorAlpha.h"
#include "panel/kit/HoverProgress.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/LineClampedLabel.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelCard.h"
#include "panel/pages/agents/AgentAccentTile.h"
#include "ui/PixelFont.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// Makes a label cut after two lines. It ignores the mouse, or it would stand between the pointer
// and the card's own click.
LineClampedLabel* clamped(const QString& text, qreal pixelSize, QFont::Weight weight, qreal opacity)
{
    auto* label = new LineClampedLabel(2);
    label->setFont(pixelFont(pixelSize, weight));
    PageChrome::setInk(label, opacity);
    label->setFullText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The small round trash button of a card.
PlainButton* makeDeleteButton()
{
    auto* button = new PlainButton;
    button->setObjectName(QStringLiteral("deleteButton"));
    button->setAccessibleName(QStringLiteral("Delete task"));
    button->setFixedSize(20, 20);
    auto* face = new PanelCard(PanelCard::capsule, 0.08, 0);
    auto* layout = new QHBoxLayout(face);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new InkSymbol(QStringLiteral("trash"), 10), 0, Qt::AlignCenter);
    PageChrome::setInk(face, 0.52);
    auto* frame = new QHBoxLayout(button);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(face);
    button->adoptLabelWidgets();
    return button;
}

} // namespace

// The tile takes m_accent, which is declared before m_tile and so is already set when the tile is
// made.
AgentTaskCard::AgentTaskCard(const SavedAgentTask& task, Clock& clock, QWidget* parent)
    : PlainButton(parent)
    , m_task(task)
    , m_accent(agentAccentColor(task.id))
    , m_hover(new HoverProgress(hoverSeconds, clock, this))
    , m_tile(new AgentAccentTile(m_accent))
    , m_title(clamped(task.title, 13, QFont::DemiBold, 1))
    , m_summary(clamped(task.summary, 11.5, QFont::Normal, 0.75))
    , m_delete(makeDeleteButton())
{
    setObjectName(QStringLiteral("agentTaskCard"));
    setAccessibleName(task.title);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(9);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_tile, 0, Qt::AlignTop);
    top->addStretch(1);
    // The button keeps its place while hidden, so the card never shifts under the pointer.
    QSizePolicy kept = m_delete->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    m_delete->setSizePolicy(kept);
    m_delete->hide();
    top->addWidget(m_delete, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(m_title);
    column->addWidget(m_summary);
    column->addStretch(1);
    // Passed on as the card's own signal, so the owner can tell a delete from a click that opens
    // the task.
    connect(m_delete, &QAbstractButton::clicked, this, &AgentTaskCard::deleteClicked);
    // Each step of the easing repaints the plate. QWidget::update has several overloads, so the
    // one without arguments has to be picked.
    connect(m_hover, &HoverProgress::valueChanged, this, qOverload<>(&QWidget::update));
}

bool AgentTaskCard::isHovered() const
{
    return m_hover->isHovering();
}

// The delete button appears or goes at once, while the plate eases over hoverSeconds.
void AgentTaskCard::setHovered(bool hovered)
{
    m_hover->setHovering(hovered);
    m_delete->setVisible(hovered);
}

void AgentTaskCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal border = 0.5;
    // A stroke is centred on its path, so the plate is pulled in by half the border, 0.25 on each
    // side, to keep the whole edge inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath plate;
    plate.addRoundedRect(bounds, 14, 14);
    const qreal hover = m_hover->value();
    // The hover value blends between the idle and hovered strengths: at 0.5 the fill's alpha is
    // 0.145 and the edge's 0.29.
    painter.fillPath(plate, withAlpha(m_accent, 0.11 + (0.18 - 0.11) * hover));
    painter.strokePath(plate, QPen(withAlpha(m_accent, 0.22 + (0.36 - 0.22) * hover), border));
}

} // namespace kolvi
