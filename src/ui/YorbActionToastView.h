#pragma once

#include <QWidget>

class QVariantAnimation;

namespace kolvi {

class YorbActionToastState;

// Draws the toast chip at the top of its panel. The chip's pose (scale, lift, opacity) moves with a
// spring into view when the state is presented and eases out when it is not.
class YorbActionToastView : public QWidget {
    Q_OBJECT
public:
    explicit YorbActionToastView(YorbActionToastState& state, QWidget* parent = nullptr);

    // 1 presented, 0 hidden; may overshoot 1 during the spring.
    qreal pose() const { return m_pose; }
    // The chip's rectangle in the presented pose.
    QRectF chipRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void animatePose();
    void updateShape();

    YorbActionToastState& m_state;
    QVariantAnimation* m_animation;
    qreal m_pose = 0;
};

} // namespace kolvi
