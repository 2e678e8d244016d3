/*
 * Builds the open card from a column of widgets and paints the backdrop and border behind them.
 * The title, summary and badge are refilled by showResult when the result or the accent changes,
 * whereas the follow-up button reads the model each time it is painted and needs just a repaint.
 * Clicks on close and follow-up leave through the callbacks handed to the constructor; copying is
 * done here. The header has to be built before the close button is connected and before showResult
 * first runs, as it creates the widgets they use.
 */
#include "agent/AgentResultExpandedCard.h"

#include "agent/AgentResultCardModel.h"
#include "agent/PaintedButton.h"
#include "glass/AccentCardBackground.h"
#include "glass/ColorAlpha.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/SymbolIcon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kolvi {

namespace {

constexpr int padding = 16;
constexpr int spacing = 12;
const QString listeningText = QStringLiteral("Listening\u2026 tap to send");
const QString idleText = QStringLiteral("Follow up with agent");

// Half the height as radius makes the short ends full half circles: 14.5 for the 29 high copy
// button, 21 for the 42 high follow-up button.
void fillCapsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const qreal radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

AgentResultExpandedCard::AgentResultExpandedCard(AgentResultCardModel& model, std::function<void()> onFollowUp,
                                                 std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("AgentResultExpandedCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    // With the size fixed, the column shares out what the padding leaves: 340 - 2 * 16 = 308
    // across and 232 - 2 * 16 = 200 down.
    setFixedSize(size);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addWidget(makeHeader());

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The label takes the viewport's width, so its words wrap there and a long summary grows
    // downwards only; that is why the horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the scroll area and the label's place inside it must be see-through, or they would hide
    // the card painted by paintEvent.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_summary = new QLabel(scroll);
    m_summary->setObjectName(QStringLiteral("AgentResultSummary"));
    // A label guesses the format by default; plain text shows any tags in a summary as they were
    // written.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setFont(pixelFont(13, QFont::Normal));
    m_summary->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 209); background: transparent;"));
    scroll->setWidget(m_summary);
    // The stretch gives the summary the height that the header and the two buttons leave over.
    column->addWidget(scroll, 1);

    const QFont copyFont = pixelFont(12, QFont::Medium);
    // Left margin 12, symbol 12, gap 6, the word, right margin 12. A word 28 pixels wide gives a
    // button of 70.
    const int copyWidth = 12 + 12 + 6 + QFontMetrics(copyFont).horizontalAdvance(QStringLiteral("Copy")) + 12;
    m_copyButton = new PaintedButton(
        QSize(copyWidth, 29),
        [copyFont](QPainter& painter, const QRectF& rect) {
            fillCapsule(painter, rect, withAlpha(Qt::white, 0.1));
            const QColor ink = withAlpha(Qt::white, 0.85);
            SymbolIcon::paint(painter, QRectF(12, 0, 12, rect.height()), QStringLiteral("doc.on.doc"), ink, 12);
            painter.setPen(ink);
            painter.setFont(copyFont);
            // The 30 is the margin, symbol and gap of copyWidth (12 + 12 + 6); change them
            // together or the word runs into the symbol or off the capsule.
            painter.drawText(rect.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Copy"));
        },
        this);
    m_copyButton->setObjectName(QStringLiteral("AgentResultCopyButton"));
    m_copyButton->setFixedSize(m_copyButton->sizeHint());
    connect(m_copyButton, &QAbstractButton::clicked, this, &AgentResultExpandedCard::copySummary);
    column->addWidget(m_copyButton, 0, Qt::AlignLeft);

    m_followUpButton = makeFollowUpButton(std::move(onFollowUp));
    column->addWidget(m_followUpButton);

    connect(m_closeButton, &QAbstractButton::clicked, this, [onDone = std::move(onDone)] { onDone(); });
    connect(&m_model, &AgentResultCardModel::resultChanged, this, &AgentResultExpandedCard::showResult);
    connect(&m_model, &AgentResultCardModel::accentColorChanged, this, &AgentResultExpandedCard::showResult);
    // The words and symbols are chosen while painting, so a repaint is enough to switch them. The
    // overload has to be named because update also exists with arguments.
    connect(&m_model, &AgentResultCardModel::isFollowUpListeningChanged, m_followUpButton,
            qOverload<>(&QWidget::update));
    // The signals tell of later changes only; this call shows what the model already holds.
    showResult();
}

QWidget* AgentResultExpandedCard::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_title = new ElidedLabel(header);
    m_title->setObjectName(QStringLiteral("AgentResultTitle"));
    m_title->setFont(pixelFont(14, QFont::DemiBold));
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // The title gets the width that the badge and close button leave, so a long one is shortened
    // and does not push them out.
    row->addWidget(m_title, 1);
    m_badge = new QLabel(QStringLiteral("Done"), header);
    m_badge->setFont(pixelFont(11, QFont::DemiBold));
    row->addWidget(m_badge);
    m_closeButton = new PaintedButton(
        QSize(22, 22),
        [](QPainter& painter, const QRectF& rect) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(Qt::white, 0.1));
            painter.drawEllipse(rect);
            SymbolIcon::paint(painter, rect, QStringLiteral("xmark"), withAlpha(Qt::white, 0.55), 10);
        },
        header);
    m_closeButton->setObjectName(QStringLiteral("AgentResultCloseButton"));
    m_closeButton->setFixedSize(22, 22);
    row->addWidget(m_closeButton);
    return header;
}

PaintedButton* AgentResultExpandedCard::makeFollowUpButton(std::function<void()> onFollowUp)
{
    const QFont font = pixelFont(14, QFont::DemiBold);
    auto* button = new PaintedButton(
        QSize(size.width() - 2 * padding, 42),
        [this, font](QPainter& painter, const QRectF& rect) {
            fillCapsule(painter, rect, Qt::white);
            const bool listening = m_model.isFollowUpListening();
            const QRectF symbolRect(16, 0, 14, rect.height());
            if (listening)
                SymbolIcon::paint(painter, symbolRect, QStringLiteral("stop.circle.fill"),
                                  QColor::fromRgbF(0.9f, 0.24f, 0.22f), 14);
            else
                SymbolIcon::paint(painter, symbolRect, QStringLiteral("mic.fill"), Qt::black, 14);
            painter.setPen(Qt::black);
            painter.setFont(font);
            // The text starts after margin, symbol and gap, at 16 + 14 + 10 = 40. In a button 308
            // wide the keyboard symbol, drawn only when not listening, starts at 308 - 16 - 13 =
            // 279.
            painter.drawText(rect.adjusted(16 + 14 + 10, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, followUpText());
            if (!listening)
                SymbolIcon::paint(painter, QRectF(rect.right() - 16 - 13, 0, 13, rect.height()),
                                  QStringLiteral("keyboard"), withAlpha(Qt::black, 0.55), 13);
        },
        this);
    button->setObjectName(QStringLiteral("AgentResultFollowUpButton"));
    button->setFixedHeight(42);
    connect(button, &QAbstractButton::clicked, this, [onFollowUp = std::move(onFollowUp)] { onFollowUp(); });
    return button;
}

QString AgentResultExpandedCard::followUpText() const
{
    return m_model.isFollowUpListening() ? listeningText : idleText;
}

QString AgentResultExpandedCard::titleText() const
{
    return m_model.result() ? m_model.result()->title : QString();
}

// Serves both the result and the accent signal and sets everything anew, so it does not matter
// which arrives first. Without a result the title and summary become empty.
void AgentResultExpandedCard::showResult()
{
    const std::optional<AgentTaskResult>& result = m_model.result();
    m_summary->setText(result ? result->summary : QString());
    m_title->setFullText(titleText());
    const QColor accent = m_model.accentColor();
    // Each arg call fills the lowest marker left, so the four must stay in this order. The accent
    // 51, 143, 255 gives the text colour #338fff and the background rgba(51, 143, 255, 41), the
    // same colour at about 16 % opacity.
    m_badge->setStyleSheet(
        QStringLiteral("color: %1; background: rgba(%2, %3, %4, 41); border-radius: 9px; padding: 3px 8px;")
            .arg(accent.name())
            .arg(accent.red())
            .arg(accent.green())
            .arg(accent.blue()));
    // The labels repaint themselves; this is for the backdrop and border, which paintEvent draws
    // in the accent.
    update();
}

void AgentResultExpandedCard::copySummary()
{
    // The text comes from the model and not from the label, so a part selected with the mouse does
    // not limit what is copied.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_model.result() ? m_model.result()->summary : QString());
}

void AgentResultExpandedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    const QColor accent = m_model.accentColor();
    AccentCardBackground::paint(painter, card, accent);
    // The border runs from a bright white at the top right through the accent to a faint white at
    // the bottom left.
    QLinearGradient border(card.topRight(), card.bottomLeft());
    border.setColorAt(0, withAlpha(Qt::white, 0.55));
    border.setColorAt(0.5, withAlpha(accent, 0.7));
    border.setColorAt(1, withAlpha(Qt::white, 0.22));
    painter.setPen(QPen(QBrush(border), 1));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = AccentCardBackground::cornerRadius;
    // A pen 1 wide straddles its path, so the path is drawn in by half a pixel: at a width of 340
    // it runs from 0.5 to 339.5 and the line fills 0 to 340 without being cut off.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace kolvi
