/*
 * Keeps a sorted copy of the stored tasks and shows it as a column of cards or, when there are
 * none, as an empty state. loadTasks() reads the store and showTasks() rebuilds the content from
 * the copy. Deleting and clearing go to the store first, and the copy and the cards change only
 * once the store reports success. Hover runs through one tracker shared by the cards, whose
 * current id showHover() turns into each card's state.
 */
#include "panel/pages/agents/PanelAgentsContent.h"

#include "agent/AgentTaskStore.h"
#include "panel/PanelCompanionState.h"
#include "panel/PanelContext.h"
#include "panel/kit/CountBadge.h"
#include "panel/kit/EmptyState.h"
#include "panel/kit/HoverTracker.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/pages/agents/AgentTaskCard.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kolvi {

PanelAgentsContent::PanelAgentsContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_store(context.agentTasks)
    , m_companion(context.companion)
    , m_clock(context.clock)
    , m_error(PageChrome::text(QString(), 11.5, QFont::Normal, 0.75))
{
    auto* header = new PanelPageHeader(QStringLiteral("Agents"), context.clock, {});
    m_count = header->addCountBadge(0);
    // The error line is added to this column before loadTasks() adds the content, so it stays
    // above the list however often the content is replaced.
    m_column = PageOpening::open(
        this, context, header,
        {.height = pageHeight,
         .subtitle = QStringLiteral("Tasks Kolvi has run. Open one to read it again or keep going.")});

    m_error->setObjectName(QStringLiteral("errorLine"));
    m_error->setContentsMargins(16, 0, 16, 6);
    m_error->setWordWrap(true);
    m_error->hide();
    m_column->addWidget(m_error);

    connect(&m_hover, &HoverTracker::hoveredIdChanged, this, &PanelAgentsContent::showHover);
    loadTasks();
}

QList<SavedAgentTask> PanelAgentsContent::newestFirst(QList<SavedAgentTask> tasks)
{
    // Tasks updated at 5, 9 and 5 come out as 9, 5, 5, with the two equal ones in the order they
    // came in.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const SavedAgentTask& a, const SavedAgentTask& b) { return a.updatedAt > b.updatedAt; });
    return tasks;
}

// Searches the whole tree under the content, because the cards sit inside the scroll area and its
// footer wrapper. The empty state holds no cards, so the list is then empty.
QList<AgentTaskCard*> PanelAgentsContent::cards() const
{
    return m_content ? m_content->findChildren<AgentTaskCard*>() : QList<AgentTaskCard*>();
}

void PanelAgentsContent::loadTasks()
{
    m_tasks = newestFirst(m_store.tasks());
    showTasks();
}

void PanelAgentsContent::openTask(const SavedAgentTask& task)
{
    m_companion.reopenSavedAgentTask(task);
}

// Removes the task from the store, then from the copy, then its card. If the store fails, the
// method stops there and the card stays beside the error line.
void PanelAgentsContent::deleteTask(const SavedAgentTask& task)
{
    const bool written = m_store.remove(task.id);
    noteWrite(written, QStringLiteral("Couldn't delete the task. Try again."));
    if (!written)
        return;
    // The id is copied because the task passed in may be an element of m_tasks, which removeIf
    // shifts or destroys.
    const QUuid id = task.id;
    m_tasks.removeIf([&id](const SavedAgentTask& shown) { return shown.id == id; });
    // Removing the last card isn't enough: the list and its footer have to give way to the empty
    // state.
    if (m_tasks.isEmpty()) {
        showTasks();
        return;
    }
    // Only the card goes, so the list keeps its place.
    for (AgentTaskCard* card : cards())
        if (card->task().id == id)
            PageChrome::discard(card);
    m_count->setCount(m_tasks.size());
}

void PanelAgentsContent::clearAll()
{
    const bool written = m_store.clearAll();
    noteWrite(written, QStringLiteral("Couldn't clear the tasks. Try again."));
    if (!written)
        return;
    m_tasks.clear();
    showTasks();
}

// A successful write also clears the error left by an earlier failure.
void PanelAgentsContent::noteWrite(bool written, const QString& failure)
{
    m_error->setText(written ? QString() : failure);
    m_error->setVisible(!written);
}

void PanelAgentsContent::showTasks()
{
    m_count->setCount(m_tasks.size());
    PageChrome::discard(m_content);
    if (m_tasks.isEmpty()) {
        m_content = new EmptyState(QStringLiteral("sparkles"), QStringLiteral("No agent tasks yet."),
                                   QStringLiteral("Ask Kolvi to do something on this computer and it'll show up here "
                                                  "so you can pick it back up."));
        m_content->setObjectName(QStringLiteral("emptyState"));
    } else {
        m_content = makeList();
    }
    // The stretch gives the content the height left over by the parts above it.
    m_column->addWidget(m_content, 1);
}

QWidget* PanelAgentsContent::makeList()
{
    auto* grid = new QWidget;
    grid->setAttribute(Qt::WA_TranslucentBackground);
    auto* cardColumn = new QVBoxLayout(grid);
    cardColumn->setContentsMargins(16, 2, 16, 8);
    cardColumn->setSpacing(10);
    for (const SavedAgentTask& task : std::as_const(m_tasks)) {
        auto* card = new AgentTaskCard(task, m_clock);
        // The id's string is the key that showHover() compares with, so both places must build it
        // the same way.
        m_hover.track(card, task.id.toString());
        // Both handlers hold their own copy of the task, so later changes to m_tasks don't reach
        // them.
        connect(card, &QAbstractButton::clicked, this, [this, task] { openTask(task); });
        connect(card, &AgentTaskCard::deleteClicked, this, [this, task] { deleteTask(task); });
        cardColumn->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    cardColumn->addStretch(1);
    auto* scroll = new PanelScrollArea(grid);
    scroll->setObjectName(QStringLiteral("taskList"));
    return PageChrome::listWithClearAllFooter(scroll, QStringLiteral("Clear all agents"), [this] { clearAll(); });
}

// Goes through every card, so the one the pointer left is switched off as well as the new one
// switched on.
void PanelAgentsContent::showHover()
{
    const QString hovered = m_hover.hoveredId();
    for (AgentTaskCard* card : cards())
        card->setHovered(card->task().id.toString() == hovered);
}

} // namespace kolvi
