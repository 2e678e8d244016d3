/*
 * Builds and paints the card inside the panel: an optional reply section stacked above the input
 * row. The child widgets' signals are turned into the callbacks given at construction, which are
 * called unchecked and so must all be set. Edits and submits carry the field's text, and a change
 * of the field's height is passed on as contentHeightChanged so that the owner can resize.
 * Painting follows the compositor's state, with one look for a composited desktop and an opaque
 * one otherwise.
 */
#include "overlay/panels/YorbTextInputView.h"

#include "overlay/panels/TextInputCloseButton.h"
#include "overlay/panels/TextInputDragBar.h"
#include "overlay/panels/TextInputField.h"
#include "platform/x11/CompositorProbe.h"
#include "ui/PixelFont.h"
#include "ui/SymbolView.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSvgRenderer>

namespace kolvi {

namespace {

const QColor accent = QColor::fromRgbF(0.38f, 0.65f, 1.0f);
const QColor textColour = QColor::fromRgbF(0.93f, 0.94f, 0.93f);
constexpr int mascotSide = 15;

// The program's mark drawn as a template in one colour.
QPixmap tintedMark(qreal ratio)
{
    // Rendered in device pixels and rounded up, so the mark stays sharp: at a ratio of 1.25, 18.75
    // becomes 19.
    const int side = qCeil(mascotSide * ratio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer renderer(QStringLiteral(":/icons/YorbMenuBarIcon.svg"));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // SourceIn keeps the alpha already drawn and replaces the colour, so the fill tints only the
    // mark and leaves its surroundings transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), accent);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Makes the larger image count as about 15 points wide when the label lays it out.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

YorbTextInputView::YorbTextInputView(const QString& initialText, const std::optional<QString>& replyText, int width,
                                     Callbacks callbacks, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_clock(clock)
    , m_initialText(initialText)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    // An empty reply counts as none. The drag bar, close button and reply label then stay null,
    // and their accessors return null.
    if (replyText && !replyText->isEmpty())
        column->addWidget(makeReplySection(*replyText, width - 2 * margin));
    column->addWidget(makeInputRow());
    // The keyboard's place in the card is the field.
    setFocusProxy(m_field);
    // paintEvent() chooses its look from the compositor's state, so a change needs a repaint.
    connect(&CompositorProbe::shared(), &CompositorProbe::compositingChanged, this, qOverload<>(&QWidget::update));
}

// Builds drag bar, reply text and divider from top to bottom. cardWidth is the width inside the
// margin, 620 - 2 * 10 = 600 for the panel, and is needed here because the text's height is worked
// out before any layout has run.
QWidget* YorbTextInputView::makeReplySection(const QString& reply, int cardWidth)
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_dragBar =
        new TextInputDragBar({m_callbacks.onDragBegan, m_callbacks.onDragChanged, m_callbacks.onDragEnded}, section);
    auto* header = new QHBoxLayout(m_dragBar);
    header->setContentsMargins(12, 8, 12, 2);
    header->setSpacing(0);
    header->addWidget(new SymbolView(QStringLiteral("line.3.horizontal"), 10, QColor(255, 255, 255, 56), m_dragBar));
    header->addStretch();
    m_closeButton = new TextInputCloseButton(m_dragBar);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { m_callbacks.onDismiss(); });
    header->addWidget(m_closeButton);
    column->addWidget(m_dragBar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 4, 16, 12);
    row->setSpacing(10);
    auto* mark = new QLabel(section);
    mark->setPixmap(tintedMark(devicePixelRatioF()));
    // Two points taller than the mark, which is aligned to the bottom, so it sits slightly lower
    // beside the first line of text.
    mark->setFixedSize(mascotSide, mascotSide + 2);
    mark->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    row->addWidget(mark, 0, Qt::AlignTop);

    m_replyLabel = new QLabel(section);
    // Keeps markup in a reply literal; the label's default would guess and might render it as rich
    // text.
    m_replyLabel->setTextFormat(Qt::PlainText);
    m_replyLabel->setText(reply);
    m_replyLabel->setWordWrap(true);
    m_replyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_replyLabel->setFont(pixelFont(14));
    m_replyLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(textColour.name()));
    auto* scroll = new QScrollArea(section);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(m_replyLabel);
    // Takes off the row's side margins, the mark and the spacing: 600 - 16 - 16 - 15 - 10 = 543.
    // It has to match the margins and spacing set above, or the measured height won't fit the
    // wrapped text.
    const int textWidth = cardWidth - 16 - 16 - mascotSide - 10;
    // A reply 100 points tall gets 100; one of 400 gets 260 and scrolls.
    scroll->setFixedHeight(std::min(replyMaximumHeight, m_replyLabel->heightForWidth(textWidth)));
    row->addWidget(scroll, 1);
    column->addLayout(row);

    auto* divider = new QWidget(section);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 20);"));
    column->addWidget(divider);
    return section;
}

QWidget* YorbTextInputView::makeInputRow()
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(16, 13, 16, 13);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("sparkles"), 15, accent, rowWidget));
    m_field = new TextInputField(rowWidget);
    // Set before textChanged is connected, so restoring the draft isn't reported as an edit. That
    // is also why the return hint's first visibility is set by hand below.
    m_field->setPlainText(m_initialText);
    m_field->moveCursor(QTextCursor::End);
    row->addWidget(m_field, 1);
    m_returnHint = new QLabel(QStringLiteral("↩"), rowWidget);
    m_returnHint->setFont(pixelFont(13, QFont::Medium));
    m_returnHint->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 89); background: transparent;"));
    m_returnHint->setVisible(!m_initialText.isEmpty());
    row->addWidget(m_returnHint);

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_field->toPlainText();
        m_returnHint->setVisible(!text.isEmpty());
        m_callbacks.onTextChanged(text);
    });
    // Reads the field at the moment of submitting and passes the text on untrimmed; trimming and
    // the check for blank text are the receiver's.
    connect(m_field, &TextInputField::submitRequested, this, [this] { m_callbacks.onSubmit(m_field->toPlainText()); });
    connect(m_field, &TextInputField::dismissRequested, this, [this] { m_callbacks.onDismiss(); });
    connect(m_field, &TextInputField::heightChanged, this, &YorbTextInputView::contentHeightChanged);
    return rowWidget;
}

// A 620 by 60 view gives a card at (10, 10) of 600 by 40. Painting and the window's shape both use
// this rectangle, so they stay aligned.
QRectF YorbTextInputView::cardRect() const
{
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

// The controller queues a focus request of its own on the view; through the focus proxy both end
// at the field.
void YorbTextInputView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window has to be up and key before the field can take the keyboard.
    m_focusTask = m_clock.schedule(focusDelay, this, [this] { m_field->setFocus(Qt::OtherFocusReason); });
}

// Catches Escape when the focused child lets the key through, for instance while a control other
// than the field has the keyboard. Other keys take Qt's usual way.
void YorbTextInputView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_callbacks.onDismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void YorbTextInputView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    if (CompositorProbe::isCompositing()) {
        painter.fillPath(shape, QColor::fromRgbF(0.07f, 0.07f, 0.07f, 0.98f));
        paintRim(painter, card, QColor(255, 255, 255, 26), 0.5);
        return;
    }
    // Nothing shows through without a compositor, and no shadow sets the card off: a lighter plate
    // with the panel's sheen and a rim that reads on a dark desktop, while the plate reads on a light one.
    painter.fillPath(shape, plainPlate);
    // Fades out at the card's middle; below it the gradient continues with its last, transparent
    // stop. For a 40-point card starting at y 10 it ends at y 30.
    QLinearGradient sheen(card.topLeft(), QPointF(card.left(), card.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 20));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(shape, sheen);
    paintRim(painter, card, plainRim, 1);
}

void YorbTextInputView::paintRim(QPainter& painter, const QRectF& card, const QColor& colour, qreal width)
{
    // Inside the card's edge, where the window's shape can't cut it.
    QPainterPath rim;
    // A pen straddles its path, so the path moves in by half the pen's width and its radius
    // shrinks to match. A width of 1 gives an inset of 0.5 and a radius of 13.5, which puts the
    // stroke's outer edge exactly on the card's.
    rim.addRoundedRect(card.adjusted(width / 2, width / 2, -width / 2, -width / 2), cornerRadius - width / 2,
                       cornerRadius - width / 2);
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rim);
}

} // namespace kolvi
