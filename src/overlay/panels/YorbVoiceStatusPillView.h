#pragma once

#include "overlay/panels/VoiceStatusPillAppearance.h"
#include "overlay/windows/AnimatedValue.h"
#include "platform/Clock.h"

#include <QWidget>

namespace kolvi {

class CompanionOverlayState;
class YorbAgentManager;

// The capsule at the top centre of the pill's window: the companion's phase or the running mission
// as a label, an accent colour and a live indicator. It springs into view when there is something
// to say and shrinks and fades away when there is not.
class YorbVoiceStatusPillView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal capsuleHeight = 32;

    YorbVoiceStatusPillView(CompanionOverlayState& companionState, YorbAgentManager& agentManager, Clock& clock,
                            QWidget* parent = nullptr);

    const VoiceStatusPillAppearance& appearance() const { return m_appearance; }
    // The capsule at full size, in this view's coordinates.
    QRectF capsuleRect() const;
    // Something is drawn: the pill is up, or still on its way out.
    bool isShowingAnything() const;

signals:
    // isShowingAnything() changed.
    void showingChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void tick();
    void ensureFrames();
    void updateShape();
    double now() const;
    void paintLabel(QPainter& painter, const QRectF& capsule);
    void paintIndicator(QPainter& painter, const QRectF& capsule);

    CompanionOverlayState& m_companionState;
    YorbAgentManager& m_agentManager;
    Clock& m_clock;
    VoiceStatusPillAppearance m_appearance;
    // 1 up, 0 away; a spring, so it may overshoot.
    AnimatedValue m_presence;
    // 0 when the label has just changed, 1 once the new one has fully replaced the previous one.
    AnimatedValue m_labelChange{1};
    QString m_previousLabel;
    bool m_wasShowing = false;
    TimerHandle m_frames;
};

} // namespace kolvi
