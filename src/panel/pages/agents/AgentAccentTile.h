#pragma once

#include <QColor>
#include <QWidget>

namespace kolvi {

// A task's mark on its card: a white "sparkles" on a small rounded square in the task's accent.
class AgentAccentTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int size = 30;

    explicit AgentAccentTile(const QColor& accent, QWidget* parent = nullptr);

    QColor accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
};

} // namespace kolvi
