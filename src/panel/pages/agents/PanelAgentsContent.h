#pragma once

#include "agent/SavedAgentTask.h"
#include "panel/PanelPage.h"
#include "panel/PanelPageId.h"
#include "panel/kit/HoverTracker.h"

#include <QList>
#include <QPointer>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace kolvi {

class AgentTaskCard;
class AgentTaskStore;
class Clock;
class CountBadge;
class PanelCompanionState;
struct PanelContext;

// The panel page of the saved agent tasks: one card per task, most recently updated first, each
// reopening its result card (which hides the panel); a card's delete button and "Clear all agents"
// remove tasks at once. The page reads the store when it is built and after its own changes; a
// change the store can't write stays on show with a short error line.
class PanelAgentsContent : public PanelPage {
    Q_OBJECT
public:
    static constexpr int pageHeight = 540;

    explicit PanelAgentsContent(const PanelContext& context, QWidget* parent = nullptr);

    // The tasks latest updatedAt first; tasks updated at the same moment keep their order.
    static QList<SavedAgentTask> newestFirst(QList<SavedAgentTask> tasks);

    const QList<SavedAgentTask>& tasks() const { return m_tasks; }
    QList<AgentTaskCard*> cards() const;
    HoverTracker& hover() { return m_hover; }
    CountBadge* countBadge() const { return m_count; }
    QLabel* errorLine() const { return m_error; }

    void loadTasks();
    void openTask(const SavedAgentTask& task);
    void deleteTask(const SavedAgentTask& task);
    void clearAll();

private:
    void showTasks();
    QWidget* makeList();
    void showHover();
    void noteWrite(bool written, const QString& failure);

    AgentTaskStore& m_store;
    PanelCompanionState& m_companion;
    Clock& m_clock;
    QList<SavedAgentTask> m_tasks;
    HoverTracker m_hover;
    CountBadge* m_count = nullptr;
    QLabel* m_error;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
};

} // namespace kolvi
