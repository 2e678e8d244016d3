#include "panel/kit/PanelScrollArea.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace kolvi {

namespace {

// Fades the content out towards an edge beyond which more of it lies: a strip's chip cut by its
// edge reads as "more this way" rather than as a broken label, and a list's rows scrolled up under
// the page's header, or running on below the panel's edge, go under them rather than being cut
// through a line of text. Drawn as a mask of the content itself: a veil painted over it would not
// match the translucent glass behind. Off while there is nothing to fade.
class EdgeFade : public QGraphicsEffect {
public:
    EdgeFade(QScrollBar* position, Qt::Orientation orientation, QObject* parent)
        : QGraphicsEffect(parent)
        , m_position(position)
        , m_orientation(orientation)
    {
        connect(position, &QScrollBar::valueChanged, this, &EdgeFade::follow);
        connect(position, &QScrollBar::rangeChanged, this, &EdgeFade::follow);
        follow();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        QPixmap content = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (content.isNull())
            return;
        if (fadesStart() || fadesEnd()) {
            QPainter mask(&content);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            const QSizeF size = content.deviceIndependentSize();
            const bool across = m_orientation == Qt::Horizontal;
            const qreal length = across ? size.width() : size.height();
            const qreal fade = std::min<qreal>(PanelScrollArea::fadeWidth, length / 2) / length;
            QLinearGradient ramp(0, 0, across ? length : 0, across ? 0 : length);
            ramp.setColorAt(0, fadesStart() ? Qt::transparent : Qt::black);
            ramp.setColorAt(fade, Qt::black);
            ramp.setColorAt(1 - fade, Qt::black);
            ramp.setColorAt(1, fadesEnd() ? Qt::transparent : Qt::black);
            mask.fillRect(QRectF(QPointF(0, 0), size), ramp);
        }
        const QTransform world = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(offset, content);
        painter->setWorldTransform(world);
    }

private:
    bool fadesStart() const { return m_position->value() > m_position->minimum(); }
    bool fadesEnd() const { return m_position->value() < m_position->maximum(); }

    void follow()
    {
        setEnabled(fadesStart() || fadesEnd());
        update();
    }

    QScrollBar* m_position;
    Qt::Orientation m_orientation;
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
        setGraphicsEffect(new EdgeFade(horizontalScrollBar(), orientation, this));
    } else {
        // On the viewport, so the indicator beside it stays whole.
        viewport()->setGraphicsEffect(new EdgeFade(verticalScrollBar(), orientation, viewport()));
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

void PanelScrollArea::keepInViewWhenShown(QWidget* child)
{
    m_keptInView.append(child);
    child->installEventFilter(this);
    // The content grows to make room for the child after it is shown, and the scroll range with it.
    QScrollBar* bar = m_orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &PanelScrollArea::bringIntoView, Qt::UniqueConnection);
}

bool PanelScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (m_keptInView.contains(watched)) {
        // Its place is known once the content has laid it out: when it moves or takes its size,
        // or when the content grows.
        if (event->type() == QEvent::Show)
            m_appearing = static_cast<QWidget*>(watched);
        else if (event->type() == QEvent::Hide && m_appearing == watched)
            m_appearing.clear();
        else if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            bringIntoView();
    }
    return QScrollArea::eventFilter(watched, event);
}

void PanelScrollArea::bringIntoView()
{
    if (!m_appearing || !m_appearing->isVisible())
        return;
    // Clear of the fade at the edge too, unless it is the content's end.
    ensureWidgetVisible(m_appearing, 0, fadeWidth);
    const QRect shown(m_appearing->mapTo(viewport(), QPoint(0, 0)), m_appearing->size());
    if (viewport()->rect().contains(shown))
        m_appearing.clear();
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
