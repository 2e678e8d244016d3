/*
 * Draws a row of a symbol and a title whose ink and plate depend on selection and hover. Enter and
 * leave set the target of a HoverProgress, each change of its value asks for a repaint, and
 * paintEvent reads the opacities of the moment from look. Selection belongs to the owner: a click
 * runs the action, but the row shows as selected only once setSelected is called.
 */
#include "panel/kit/YorbRailDestinationButton.h"

#include "glass/PanelColors.h"
#include "panel/kit/HoverProgress.h"
#include "ui/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kolvi {

namespace {

constexpr qreal horizontalPadding = 9;
constexpr qreal verticalPadding = 6;
// Counted in the widget's height but left out of the plate, so rows stacked without spacing still
// show a gap between their plates.
constexpr qreal bottomGap = 2;
constexpr qreal symbolFrame = 16;
constexpr qreal spacing = 9;
constexpr qreal fontSize = 12;

} // namespace

YorbRailDestinationButton::Look YorbRailDestinationButton::lookAt(bool isSelected, double hover)
{
    // A selected row ignores the hover, so its look stays the same under the pointer.
    if (isSelected)
        return Look{1, 0.09};
    // Halfway through the hover this gives an ink of 0.875 and a plate of 0.025. Even at full
    // hover the plate's 0.05 stays below the 0.09 of a selected row.
    return Look{0.75 + 0.25 * hover, 0.05 * hover};
}

YorbRailDestinationButton::YorbRailDestinationButton(const QString& title, const QString& symbol, bool isSelected,
                                                     std::function<void()> action, bool darkScheme, Clock& clock,
                                                     QWidget* parent)
    : PlainButton(parent)
    , m_title(title)
    , m_symbol(symbol)
    , m_isSelected(isSelected)
    , m_darkScheme(darkScheme)
    , m_hover(new HoverProgress(seconds, clock, this))
{
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_hover, &HoverProgress::valueChanged, this, qOverload<>(&QWidget::update));
    // Calling an empty std::function throws, so a button without an action gets no connection.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void YorbRailDestinationButton::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    update();
}

bool YorbRailDestinationButton::isHovered() const
{
    return m_hover->isHovering();
}

YorbRailDestinationButton::Look YorbRailDestinationButton::look() const
{
    return lookAt(m_isSelected, m_hover->value());
}

// Measuring, cutting and painting the title all use this font; its weight follows the selection,
// so the title's measured width can change with it.
QFont YorbRailDestinationButton::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(qRound(fontSize));
    font.setWeight(m_isSelected ? QFont::DemiBold : QFont::Normal);
    return font;
}

QSize YorbRailDestinationButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // The taller of text and symbol sets the height: with text 15 high the symbol's 16 wins, and
    // the row comes to 16 + 12 + 2 = 30. The width is 43 plus the title's.
    const qreal content = std::max(metrics.height(), symbolFrame);
    const qreal width = 2 * horizontalPadding + symbolFrame + spacing + metrics.horizontalAdvance(m_title);
    return QSize(qCeil(width), qCeil(content + 2 * verticalPadding + bottomGap));
}

// The least width is 2 * 9 + 16 = 34, enough for the symbol between its paddings with no title.
QSize YorbRailDestinationButton::minimumSizeHint() const
{
    // A long title is cut, never widens the rail.
    return QSize(qCeil(2 * horizontalPadding + symbolFrame), sizeHint().height());
}

void YorbRailDestinationButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    // The plate and the content both use this area, so the symbol and title are centred on the
    // plate rather than on the whole widget.
    const QRectF row(0, 0, width(), height() - bottomGap);
    if (current.plateOpacity > 0) {
        QPainterPath plate;
        plate.addRoundedRect(row, 8, 8);
        painter.fillPath(plate, PanelColors::white(current.plateOpacity));
    }
    const QColor ink = PanelColors::adaptiveTextColor(current.inkOpacity, m_darkScheme);
    const QRectF content = row.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    SymbolIcon::paint(painter, QRectF(content.left(), content.top(), symbolFrame, content.height()), m_symbol, ink,
                      fontSize);
    // The title starts 9 + 16 + 9 = 34 from the left edge and ends at the right padding.
    const QRectF titleArea = content.adjusted(symbolFrame + spacing, 0, 0, 0);
    painter.setFont(titleFont());
    painter.setPen(ink);
    // The text is cut with the metrics of the font it is painted in, so the ellipsis falls within
    // the title's area.
    const QString shown = QFontMetricsF(titleFont()).elidedText(m_title, Qt::ElideRight, titleArea.width());
    painter.drawText(titleArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

void YorbRailDestinationButton::enterEvent(QEnterEvent* event)
{
    // The base class handles the event first, so what PlainButton does on enter is kept; leaving
    // works the same way.
    PlainButton::enterEvent(event);
    m_hover->setHovering(true);
}

void YorbRailDestinationButton::leaveEvent(QEvent* event)
{
    PlainButton::leaveEvent(event);
    m_hover->setHovering(false);
}

} // namespace kolvi
