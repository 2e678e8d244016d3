#include "panel/kit/PanelScrollArea.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace kolvi {

namespace {

// Fades a strip's content out towards an edge beyond which more of it lies, so a chip cut by the
// edge reads as "more this way" rather than as a broken label. Drawn as a mask of the content
// itself: a veil painted over it would not match the translucent glass behind.
class StripEdgeFade : public QGraphicsEffect {
public:
    explicit StripEdgeFade(QScrollBar* position, QObject* parent) : QGraphicsEffect(parent), m_position(position)
    {
        connect(position, &QScrollBar::valueChanged, this, [this] { update(); });
        connect(position, &QScrollBar::rangeChanged, this, [this] { update(); });
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        QPixmap content = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (content.isNull())
            return;
        const bool fadeStart = m_position->value() > m_position->minimum();
        const bool fadeEnd = m_position->value() < m_position->maximum();
        if (fadeStart || fadeEnd) {
            QPainter mask(&content);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            const qreal width = content.width() / content.devicePixelRatio();
            const qreal fade = std::min<qreal>(PanelScrollArea::fadeWidth, width / 2) / width;
            QLinearGradient ramp(0, 0, width, 0);
            ramp.setColorAt(0, fadeStart ? Qt::transparent : Qt::black);
            ramp.setColorAt(fade, Qt::black);
            ramp.setColorAt(1 - fade, Qt::black);
            ramp.setColorAt(1, fadeEnd ? Qt::transparent : Qt::black);
            mask.fillRect(QRectF(0, 0, width, content.height() / content.devicePixelRatio()), ramp);
        }
        const QTransform world = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(offset, content);
        painter->setWorldTransform(world);
    }

private:
    QScrollBar* m_position;
};

} // namespace

PanelScrollArea::PanelScrollArea(QWidget* content, QWidget* parent) : PanelScrollArea(content, Qt::Vertical, parent)
{
}

PanelScrollArea::PanelScrollArea(QWidget* content, Qt::Orientation orientation, QWidget* parent)
    : QScrollArea(parent)
    , m_orientation(orientation)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (orientation == Qt::Horizontal) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setGraphicsEffect(new StripEdgeFade(horizontalScrollBar(), this));
    }
    // Only the indicator is styled: a style sheet over the content would drop the ink its views inherit.
    styleIndicator(verticalScrollBar());
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // setWidget makes the content fill its background, which over the glass is black (or, where a
    // compositor runs, a hole through to the desktop).
    content->setAutoFillBackground(false);
    if (orientation == Qt::Horizontal)
        setFixedHeight(content->sizeHint().height());
}

void PanelScrollArea::styleIndicator(QScrollBar* bar)
{
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.22); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

void PanelScrollArea::wheelEvent(QWheelEvent* event)
{
    if (m_orientation == Qt::Vertical) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // A strip has only one way to go: an ordinary wheel turned up or down moves it sideways.
    const QPoint delta = event->angleDelta();
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - steps * bar->singleStep() / 40);
    event->setAccepted(bar->value() != before);
}

} // namespace kolvi
