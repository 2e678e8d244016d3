#pragma once

#include "overlay/windows/AnimatedValue.h"
#include "platform/Clock.h"

#include <QHash>
#include <QWidget>

namespace kolvi {

class YorbKeyboardHintState;

// The shortcut hint's card: a dark card tinted with the user's pointer colour, a header, the
// miniature keyboard with the lit keys glowing and the caption under it. The card springs in when
// its state is presented and shrinks and fades out when it is not; lit keys swell and glow. Every
// motion runs on the clock.
class YorbKeyboardHintView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cardWidth = 452;

    // unit: the side of a one-unit key; keySpacing: the gap between keys and between rows.
    YorbKeyboardHintView(YorbKeyboardHintState& state, Clock& clock, qreal unit, qreal keySpacing,
                         QWidget* parent = nullptr);

    // The card in its presented pose, in this view's coordinates.
    QRectF cardRect() const;
    // The key with this keyID in the presented pose; empty when no key has it.
    QRectF keyRect(const QString& keyID) const;
    // A key of units key units: as wide as that many one-unit keys with their gaps.
    qreal keyWidth(double units) const { return units * m_unit + (units - 1) * m_keySpacing; }
    // 1 presented, 0 gone; the card's scale and opacity follow it.
    double presence() const { return m_presence.value(now()); }
    // How far the key with this keyID is lit, 0 to 1 (a spring may overshoot).
    double lightOf(const QString& keyID) const;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    double now() const;
    Layout cardLayout() const;
    void followPresentation();
    void followHighlight();
    void followCaption();
    void keepFrames();
    void updateShape();
    void paintCard(QPainter& painter, const Layout& layout, const QColor& accent) const;
    void paintKeyboard(QPainter& painter, const Layout& layout, const QColor& accent) const;
    void paintCaption(QPainter& painter, const Layout& layout) const;

    YorbKeyboardHintState& m_state;
    Clock& m_clock;
    qreal m_unit;
    qreal m_keySpacing;
    AnimatedValue m_presence;
    // By keyID: only keys that can light have one.
    QHash<QString, AnimatedValue> m_light;
    // The caption shown before the last change, fading out, and the one fading in.
    QString m_previousCaption;
    QString m_caption;
    AnimatedValue m_captionChange{1};
    TimerHandle m_frameTimer;
};

} // namespace kolvi
