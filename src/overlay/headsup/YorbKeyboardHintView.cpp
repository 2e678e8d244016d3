/*
 * Draws the shortcut hint's card and moves it. State signals reach slots that aim animated values
 * at new targets and start a shared frame timer; each paint samples those values at the current
 * time and draws the card, the keyboard and the caption, in that order. One layout calculation
 * serves painting, the window mask and the rectangle queries, so they agree. The state and the
 * clock are held by reference and must outlive the view.
 */
#include "overlay/headsup/YorbKeyboardHintView.h"

#include "glass/ColorAlpha.h"
#include "glass/RimmedAccentCard.h"
#include "overlay/headsup/YorbKeyboardHintState.h"
#include "platform/x11/CompositorProbe.h"
#include "platform/x11/X11WindowShape.h"
#include "ui/PixelFont.h"
#include "ui/SymbolIcon.h"
#include "ui/YorbCursorColor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>

namespace kolvi {

namespace {

constexpr qreal cardPadding = 22;
constexpr qreal sectionSpacing = 16;
constexpr qreal cardCornerRadius = 22;
constexpr qreal blockPadding = 10;
constexpr qreal keyCornerRadius = 5;
constexpr std::chrono::milliseconds frameInterval{16};

// The springs can pass their targets, so painting clamps opacities and colours but lets the scales
// overshoot.
const AnimatedValue::Spring entrySpring{0.42, 0.82};
const AnimatedValue::Curve exitCurve{QEasingCurve::InQuad, 0.22};
const AnimatedValue::Spring keySpring{0.3, 0.75};
const AnimatedValue::Curve captionCurve{QEasingCurve::InOutQuad, 0.2};

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// Rectangles of the resting card in view coordinates; the scaling of card and keys is applied only
// while painting.
struct YorbKeyboardHintView::Layout {
    QRectF card;
    QRectF header;
    QRectF block;
    QRectF caption;
};

YorbKeyboardHintView::YorbKeyboardHintView(YorbKeyboardHintState& state, Clock& clock, qreal unit, qreal keySpacing,
                                           QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_clock(clock)
    , m_unit(unit)
    , m_keySpacing(keySpacing)
    , m_presence(state.isPresented() ? 1 : 0)
    , m_caption(state.caption())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (const QList<KeyCap>& row : m_state.rows()) {
        // Each light starts at its final value, so a view built while keys are lit shows them
        // without motion.
        for (const KeyCap& key : row) {
            if (key.keyID)
                m_light.insert(*key.keyID, AnimatedValue(m_state.highlightedKeyIDs().contains(*key.keyID) ? 1 : 0));
        }
    }
    connect(&m_state, &YorbKeyboardHintState::isPresentedChanged, this, &YorbKeyboardHintView::followPresentation);
    connect(&m_state, &YorbKeyboardHintState::highlightedKeyIDsChanged, this, &YorbKeyboardHintView::followHighlight);
    connect(&m_state, &YorbKeyboardHintState::captionChanged, this, &YorbKeyboardHintView::followCaption);
}

double YorbKeyboardHintView::now() const
{
    // Divides as double, so a count of 16 gives 0.016; integer division would give 0 and make
    // motion jump.
    return double(m_clock.monotonic().count()) / 1000;
}

void YorbKeyboardHintView::followPresentation()
{
    if (m_state.isPresented())
        m_presence.animate(1, now(), entrySpring);
    else
        m_presence.animate(0, now(), exitCurve);
    keepFrames();
}

void YorbKeyboardHintView::followHighlight()
{
    const QSet<QString> lit = m_state.highlightedKeyIDs();
    for (auto it = m_light.begin(); it != m_light.end(); ++it) {
        const double target = lit.contains(it.key()) ? 1 : 0;
        // Only keys whose target changes are animated. Going from control and option to shift and
        // control, option dims and shift lights while control is left alone. A requested ID that
        // no key has is ignored, since the loop walks the keys.
        if (it.value().target() != target)
            it.value().animate(target, now(), keySpring);
    }
    keepFrames();
}

void YorbKeyboardHintView::followCaption()
{
    // The caption shown until now fades into the new one.
    m_previousCaption = m_caption;
    m_caption = m_state.caption();
    // Rewinding to 0 gives each new caption a whole fade. A change in mid-fade drops the oldest
    // caption, as only two are kept.
    m_captionChange.set(0);
    m_captionChange.animate(1, now(), captionCurve);
    keepFrames();
}

double YorbKeyboardHintView::lightOf(const QString& keyID) const
{
    const auto it = m_light.constFind(keyID);
    return it == m_light.constEnd() ? 0 : it->value(now());
}

bool YorbKeyboardHintView::isAnimating() const
{
    const double time = now();
    if (!m_presence.isSettled(time) || !m_captionChange.isSettled(time))
        return true;
    return std::any_of(m_light.cbegin(), m_light.cend(), [time](const AnimatedValue& v) { return !v.isSettled(time); });
}

void YorbKeyboardHintView::keepFrames()
{
    update();
    // One timer serves all motions: its tick checks every value, so a change during another motion
    // needs no second timer.
    if (m_frameTimer.isActive())
        return;
    m_frameTimer = m_clock.repeat(frameInterval, this, [this] {
        // Requested before the test, so the tick that finds everything settled still leads to a
        // last frame with the end values.
        update();
        if (!isAnimating())
            m_frameTimer.cancel();
    });
}

YorbKeyboardHintView::Layout YorbKeyboardHintView::cardLayout() const
{
    const QList<QList<KeyCap>>& rows = m_state.rows();
    // A row's width depends on its total units, not on its number of keys, so the first row stands
    // for all. With unit 25 and spacing 3.5 it is 14.5 * 25 + 13.5 * 3.5 = 409.75.
    const qreal rowWidth = rows.isEmpty() ? 0 : [&] {
        qreal width = 0;
        for (const KeyCap& key : rows.first())
            width += keyWidth(key.widthUnits);
        return width + (rows.first().size() - 1) * m_keySpacing;
    }();
    // Five rows give 5 * 25 + 4 * 3.5 = 139. The max keeps an empty list from counting -1 gaps.
    const qreal rowsHeight = rows.size() * m_unit + std::max<qsizetype>(rows.size() - 1, 0) * m_keySpacing;
    // These two fonts must match those in paintCard and paintCaption, or the reserved heights
    // would not fit the text.
    const qreal headerHeight = QFontMetricsF(pixelFont(16, QFont::Bold)).height();
    const qreal captionHeight = QFontMetricsF(pixelFont(13.5, QFont::Medium)).height();
    const QSizeF blockSize(rowWidth + 2 * blockPadding, rowsHeight + 2 * blockPadding);
    const qreal cardHeight =
        2 * cardPadding + headerHeight + sectionSpacing + blockSize.height() + sectionSpacing + captionHeight;

    Layout result;
    result.card = QRectF((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
    // This is 452 - 44 = 408, narrower than the 429.75 of the keyboard block, which leaves 11.125
    // on each side of it.
    const qreal inner = cardWidth - 2 * cardPadding;
    const qreal left = result.card.left() + cardPadding;
    result.header = QRectF(left, result.card.top() + cardPadding, inner, headerHeight);
    // The keyboard keeps its own width and stays centred, even where it is wider than the margins.
    result.block = QRectF(result.card.center().x() - blockSize.width() / 2, result.header.bottom() + sectionSpacing,
                          blockSize.width(), blockSize.height());
    result.caption = QRectF(left, result.block.bottom() + sectionSpacing, inner, captionHeight);
    return result;
}

QRectF YorbKeyboardHintView::cardRect() const
{
    return cardLayout().card;
}

QRectF YorbKeyboardHintView::keyRect(const QString& keyID) const
{
    const Layout frame = cardLayout();
    // The walk must step exactly as in paintKeyboard, or the result would miss the drawn key.
    qreal y = frame.block.top() + blockPadding;
    for (const QList<KeyCap>& row : m_state.rows()) {
        qreal x = frame.block.left() + blockPadding;
        for (const KeyCap& key : row) {
            const qreal width = keyWidth(key.widthUnits);
            // A key without a keyID never matches, not even an empty string, because an empty
            // optional differs from any value.
            if (key.keyID == keyID)
                return QRectF(x, y, width, m_unit);
            x += width + m_keySpacing;
        }
        y += m_unit + m_keySpacing;
    }
    return {};
}

void YorbKeyboardHintView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The card is centred in the view, so a new size moves it and the old mask would cut it
    // wrongly.
    updateShape();
}

void YorbKeyboardHintView::updateShape()
{
    // Without a compositor the clear parts of the panel would paint black: the window is the card.
    QWidget* top = window();
    if (!top || top == this || CompositorProbe::isCompositing())
        return;
    const QPainterPath card = roundedRect(cardRect(), cardCornerRadius);
    // The mask belongs to the top-level window, so the card's outline is shifted by the view's
    // position in it.
    X11WindowShape::setWidgetMask(top, QRegion(card.toFillPolygon().toPolygon()).translated(mapTo(top, QPoint(0, 0))));
}

void YorbKeyboardHintView::paintEvent(QPaintEvent*)
{
    const double presence = m_presence.value(now());
    if (presence <= 0.001)
        return;
    const Layout frame = cardLayout();
    const QColor accent = YorbCursorColor::current().color();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(std::clamp(presence, 0.0, 1.0));
    // Runs from 0.94 when gone to 1 when presented, with 0.97 halfway. Moving the centre to the
    // origin and back makes the card grow about its middle, not its top-left corner.
    const qreal scale = 0.94 + 0.06 * presence;
    painter.translate(frame.card.center());
    painter.scale(scale, scale);
    painter.translate(-frame.card.center());

    paintCard(painter, frame, accent);
    paintKeyboard(painter, frame, accent);
    paintCaption(painter, frame);
}

void YorbKeyboardHintView::paintCard(QPainter& painter, const Layout& frame, const QColor& accent) const
{
    if (CompositorProbe::isCompositing()) {
        // A soft shadow below the card: black at 0.45 spread over 28 points, 12 points down.
        constexpr int rings = 14;
        // The spreads run 28, 26 and so on down to 2, each ring at alpha 8 of 255. They overlap,
        // so the shadow darkens towards the card.
        for (int ring = rings; ring >= 1; --ring) {
            const qreal spread = 28.0 * ring / rings;
            painter.fillPath(roundedRect(frame.card.translated(0, 12).adjusted(-spread, -spread, spread, spread),
                                         cardCornerRadius + spread),
                             QColor(0, 0, 0, qRound(255 * 0.45 / rings)));
        }
    }
    RimmedAccentCard::paint(painter, frame.card, cardCornerRadius, accent,
                            {.wash = 0.14, .washMiddle = 0.03, .rimStart = 0.45, .rimAccent = 0.6, .rimEnd = 0.15});

    // Header: the keyboard symbol and the title at the leading edge.
    const QFont titleFont = pixelFont(16, QFont::Bold);
    const QRectF symbol(frame.header.left(), frame.header.center().y() - 9, 18, 18);
    SymbolIcon::paint(painter, symbol, QStringLiteral("keyboard"), accent, 15);
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(frame.header.adjusted(symbol.width() + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Kolvi's keys"));
}

void YorbKeyboardHintView::paintKeyboard(QPainter& painter, const Layout& frame, const QColor& accent) const
{
    painter.fillPath(roundedRect(frame.block, 12), QColor(0, 0, 0, qRound(255 * 0.35)));
    const QFont labelFont = pixelFont(11, QFont::DemiBold);
    painter.setFont(labelFont);
    qreal y = frame.block.top() + blockPadding;
    for (const QList<KeyCap>& row : m_state.rows()) {
        qreal x = frame.block.left() + blockPadding;
        for (const KeyCap& key : row) {
            const QRectF rest(x, y, keyWidth(key.widthUnits), m_unit);
            // Advances by the resting width, so a swollen key does not push its neighbours.
            x += rest.width() + m_keySpacing;
            const double light = key.keyID ? lightOf(*key.keyID) : 0;
            const double amount = std::clamp(light, 0.0, 1.0);
            // A fully lit key of side 25 grows to 27, one point on each side.
            const qreal scale = 1 + 0.08 * light;
            const QRectF shape(rest.center() - QPointF(rest.width() * scale / 2, rest.height() * scale / 2),
                               rest.size() * scale);
            const QPainterPath path = roundedRect(shape, keyCornerRadius);
            if (amount > 0) {
                // The glow of a lit key.
                for (int ring = 4; ring >= 1; --ring) {
                    const qreal spread = 2.0 * ring;
                    painter.fillPath(
                        roundedRect(shape.adjusted(-spread, -spread, spread, spread), keyCornerRadius + spread),
                        withAlpha(accent, 0.7 * amount / 6));
                }
            }
            // The white base fades out as the accent fades in: at amount 0.5 it has alpha 0.0275,
            // under an accent of 0.5 at the top and 0.36 at the bottom.
            painter.fillPath(path, withAlpha(Qt::white, 0.055 * (1 - amount)));
            if (amount > 0) {
                QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
                fill.setColorAt(0, withAlpha(accent, amount));
                fill.setColorAt(1, withAlpha(accent, 0.72 * amount));
                painter.fillPath(path, fill);
            }
            const qreal borderWidth = 0.5 + 0.5 * amount;
            painter.setPen(QPen(withAlpha(Qt::white, 0.06 + (0.55 - 0.06) * amount), borderWidth));
            painter.setBrush(Qt::NoBrush);
            // A pen draws half its width on each side of the path, so this inset keeps the border
            // inside the key. Fully lit, the width is 1, the inset 0.5 and the radius 4.5.
            const qreal inset = borderWidth / 2;
            painter.drawPath(roundedRect(shape.adjusted(inset, inset, -inset, -inset), keyCornerRadius - inset));
            // A key can have a label but no keyID, as Super does; its text then stays at alpha
            // 0.28.
            if (key.symbol) {
                painter.setPen(withAlpha(Qt::white, 0.28 + (1 - 0.28) * amount));
                painter.drawText(shape, Qt::AlignCenter, *key.symbol);
            }
        }
        y += m_unit + m_keySpacing;
    }
}

void YorbKeyboardHintView::paintCaption(QPainter& painter, const Layout& frame) const
{
    painter.setFont(pixelFont(13.5, QFont::Medium));
    const double change = std::clamp(m_captionChange.value(now()), 0.0, 1.0);
    const auto draw = [&](const QString& caption, double opacity) {
        if (opacity <= 0.001)
            return;
        painter.setPen(withAlpha(Qt::white, 0.85 * opacity));
        // An empty caption is a single space, so the line keeps its height.
        painter.drawText(frame.caption, Qt::AlignCenter | Qt::TextWordWrap,
                         caption.isEmpty() ? QStringLiteral(" ") : caption);
    };
    // At change 0.25 the old caption has alpha 0.85 * 0.75 = 0.6375 and the new one 0.2125. Once
    // the fade is over only the new one is drawn.
    if (change < 1)
        draw(m_previousCaption, 1 - change);
    draw(m_caption, change);
}

} // namespace kolvi
