/*
 * Watches a view's events from outside and gives it a hover look, without the view's class taking
 * part. Enter, leave and hide set the target of a HoverProgress; as its value changes, applyLook
 * hands scale and brightness to the graphics effect, if there is one, and asks for a repaint,
 * during which the filter paints the plate. The look is computed from the progress each time
 * rather than stored, so plate and effect agree.
 */
#include "panel/kit/PanelHoverEffect.h"

#include "glass/PanelColors.h"
#include "panel/kit/HoverLiftEffect.h"
#include "panel/kit/HoverProgress.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace kolvi {

// Plate and brightness exclude each other, while scale applies to both. With a corner radius, a
// lift of 1.06 and a progress of 0.5, the plate opacity is 0.035, the brightness 0 and the scale
// 1.03.
PanelHoverEffect::Look PanelHoverEffect::lookAt(std::optional<qreal> cornerRadius, qreal lift, double progress)
{
    Look look;
    if (cornerRadius)
        look.plateOpacity = plateOpacity * progress;
    else
        look.brightness = brightnessLift * progress;
    look.scale = 1 + (lift - 1) * progress;
    return look;
}

PanelHoverEffect* PanelHoverEffect::attach(QWidget* view, std::optional<qreal> cornerRadius, qreal lift, Clock& clock)
{
    return new PanelHoverEffect(view, cornerRadius, lift, clock);
}

PanelHoverEffect::PanelHoverEffect(QWidget* view, std::optional<qreal> cornerRadius, qreal lift, Clock& clock)
    : QObject(view)
    , m_view(view)
    , m_cornerRadius(cornerRadius)
    , m_lift(lift)
    , m_progress(new HoverProgress(seconds, clock, this))
{
    // A plate with a lift of 1 needs no effect, since paintPlate draws it directly. Otherwise the
    // view takes ownership of the new effect, and setGraphicsEffect deletes one it already had.
    if (!cornerRadius || !qFuzzyCompare(lift, 1)) {
        m_liftEffect = new HoverLiftEffect(view);
        view->setGraphicsEffect(m_liftEffect);
    }
    view->installEventFilter(this);
    connect(m_progress, &HoverProgress::valueChanged, this, &PanelHoverEffect::applyLook);
}

bool PanelHoverEffect::isHovering() const
{
    return m_progress->isHovering();
}

PanelHoverEffect::Look PanelHoverEffect::look() const
{
    return lookAt(m_cornerRadius, m_lift, m_progress->value());
}

bool PanelHoverEffect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        m_progress->setHovering(true);
        break;
    case QEvent::Leave:
    // Hiding ends the hover as well, so a view hidden under the pointer does not stay lit.
    case QEvent::Hide:
        m_progress->setHovering(false);
        break;
    case QEvent::Paint:
        // Under the view's own drawing, which follows this.
        paintPlate();
        break;
    default:
        break;
    }
    // False passes the event on: the view still handles it, and after a Paint draws its own
    // content over the plate.
    return false;
}

void PanelHoverEffect::paintPlate()
{
    const Look current = look();
    if (!m_cornerRadius || current.plateOpacity <= 0)
        return;
    QPainter painter(m_view);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(m_view->rect()), *m_cornerRadius, *m_cornerRadius);
    painter.fillPath(plate, PanelColors::white(current.plateOpacity));
}

void PanelHoverEffect::applyLook()
{
    if (!m_view)
        return;
    const Look current = look();
    if (m_liftEffect)
        m_liftEffect->setLook(current.scale, current.brightness);
    m_view->update();
}

} // namespace kolvi
