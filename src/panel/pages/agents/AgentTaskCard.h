#pragma once

#include "agent/SavedAgentTask.h"
#include "platform/Clock.h"
#include "ui/PlainButton.h"

#include <QColor>

namespace kolvi {

class AgentAccentTile;
class HoverProgress;
class LineClampedLabel;

// One saved agent task on the agents page: its accent tile, its title and summary cut after two
// lines each, on a plate in the task's accent. A click anywhere on it opens the task, except on the
// delete button, which shows only while the card is hovered and never opens it.
class AgentTaskCard : public PlainButton {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 132;
    // The plate's fill and edge ease between idle and hovered over this long.
    static constexpr double hoverSeconds = 0.12;

    explicit AgentTaskCard(const SavedAgentTask& task, Clock& clock, QWidget* parent = nullptr);

    const SavedAgentTask& task() const { return m_task; }
    QColor accent() const { return m_accent; }
    bool isHovered() const;
    void setHovered(bool hovered);

    AgentAccentTile* tile() const { return m_tile; }
    LineClampedLabel* title() const { return m_title; }
    LineClampedLabel* summary() const { return m_summary; }
    PlainButton* deleteButton() const { return m_delete; }

signals:
    void deleteClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SavedAgentTask m_task;
    QColor m_accent;
    HoverProgress* m_hover;
    AgentAccentTile* m_tile;
    LineClampedLabel* m_title;
    LineClampedLabel* m_summary;
    PlainButton* m_delete;
};

} // namespace kolvi
