#pragma once

#include "platform/Clock.h"

#include <QWidget>

#include <chrono>
#include <functional>

namespace kolvi {

class AgentResultCardModel;

// The collapsed card: a glowing tile with the program's icon in the task's accent colour that
// floats gently up and down. Hovering or clicking it asks for the card to open again.
class AgentResultBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize size{88, 88};
    static constexpr qreal tileSize = 44;
    static constexpr qreal floatDistance = 3.5;

    AgentResultBubble(AgentResultCardModel& model, Clock& clock, std::function<void()> onExpand,
                      QWidget* parent = nullptr);

    // Vertical offset of the tile at this moment (negative is up).
    qreal floatOffset() const;
    bool isFloatingUp() const { return m_isFloatingUp; }
    // How far the bubble has come in (0 to 1): it grows from 0.9 about its top-right corner.
    void setPresence(qreal presence);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void paintTile(QPainter& painter, const QRectF& tile) const;

    AgentResultCardModel& m_model;
    Clock& m_clock;
    std::function<void()> m_onExpand;
    bool m_isFloatingUp = false;
    std::chrono::milliseconds m_floatStartedAt{0};
    qreal m_presence = 1;
    TimerHandle m_floatFrames;
};

} // namespace kolvi
