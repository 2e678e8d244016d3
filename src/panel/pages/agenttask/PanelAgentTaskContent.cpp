/*
 * Lays out the page of a running agent task and keeps it in step with YorbAgentManager. Each of
 * the manager's three change signals leads to one show method, which reads the current value back
 * from the manager, and then to resized(), which has the panel fitted again. User input goes the
 * other way: the stop button, the confirmation card and the Continue button call the manager, and
 * the page changes only when the manager signals. The manager and the clock are held by reference
 * and must outlive the page.
 */
#include "panel/pages/agenttask/PanelAgentTaskContent.h"

#include "agent/YorbAgentManager.h"
#include "glass/PanelColors.h"
#include "panel/PanelContext.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PageOpening.h"
#include "panel/kit/PanelCard.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/PanelScrollArea.h"
#include "panel/kit/PanelSpinner.h"
#include "panel/pages/agenttask/AgentConfirmationCard.h"
#include "panel/pages/agenttask/AgentStepRowView.h"
#include "panel/pages/agenttask/UserStepCard.h"
#include "ui/PlainButton.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kolvi {

namespace {

QWidget* transparent(QWidget* view)
{
    view->setAttribute(Qt::WA_TranslucentBackground);
    return view;
}

// A widget centred in a size-by-size frame.
QWidget* framed(QWidget* content, int size)
{
    auto* frame = transparent(new QWidget);
    frame->setFixedSize(size, size);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return frame;
}

} // namespace

PanelAgentTaskContent::PanelAgentTaskContent(const PanelContext& context, QWidget* parent)
    : PanelPage(parent)
    , m_agentManager(context.agentManager)
    , m_postPanelResize(context.postPanelResize)
    , m_clock(context.clock)
    , m_busyIndicator(new QStackedWidget)
    , m_workingRow(makeWorkingRow())
    , m_confirmationCard(new AgentConfirmationCard)
    , m_userStepCard(new UserStepCard)
{
    // Made in the body rather than the initialiser list: makeStepsCard also sets m_stepList and
    // m_stepRows, which are declared after m_stepsCard with nullptr defaults, so those defaults
    // would wipe the pointers again.
    m_stepsCard = makeStepsCard();
    // makeHeaderTitle fills m_busyIndicator, so the stack must exist by now.
    auto* header = new PanelPageHeader(
        makeHeaderTitle(), m_clock,
        {.showsBack = false, .hoverEffects = false, .closeAccessibleName = QStringLiteral("Stop task"), .bottom = 12});
    header->closeButton()->setObjectName(QStringLiteral("stopButton"));
    // The page's close button stops the task rather than hiding the panel.
    QVBoxLayout* page =
        PageOpening::open(this, context, header, {.close = [this] { m_agentManager.resetAgentTask(); }});

    auto* cards = new QVBoxLayout;
    cards->setContentsMargins(16, 0, 16, 0);
    cards->setSpacing(16);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* card : {m_workingRow, static_cast<QWidget*>(m_stepsCard), static_cast<QWidget*>(m_confirmationCard),
                          static_cast<QWidget*>(m_userStepCard)})
        cards->addWidget(card);
    page->addLayout(cards);
    page->addSpacing(16);
    // The panel is as tall as the rail beside the page when that is taller: the height the page
    // doesn't need goes below its cards, so the header stays where every page has it and no card
    // grows past its content.
    page->addStretch(1);

    connect(m_confirmationCard, &AgentConfirmationCard::answered, this, &PanelAgentTaskContent::answerConfirmation);
    connect(m_userStepCard, &UserStepCard::continueClicked, this,
            [this] { m_agentManager.resumeUserStep(QStringLiteral("continue")); });
    // In this and the next two connections the content changes first and the resize follows, so
    // that the panel is fitted to the new cards and not to the old ones. With this page as
    // context, the connections end when it is destroyed.
    connect(&m_agentManager, &YorbAgentManager::agentStepsChanged, this, [this] {
        showSteps();
        resized();
    });
    connect(&m_agentManager, &YorbAgentManager::pendingConfirmationRequestChanged, this, [this] {
        showConfirmation();
        resized();
    });
    connect(&m_agentManager, &YorbAgentManager::pendingUserClickRequestChanged, this, [this] {
        showUserStep();
        resized();
    });
    // The signals tell only of changes, so steps or waits that exist already are read here. This
    // comes after the cards were added to the layouts, because setVisible(true) on a widget
    // without a parent would open it as a window.
    showSteps();
    showConfirmation();
    showUserStep();
}

QWidget* PanelAgentTaskContent::makeHeaderTitle()
{
    auto* spinner = new PanelSpinner(11, PanelColors::adaptiveTextColor(0.75), m_clock);
    spinner->setObjectName(QStringLiteral("busySpinner"));
    auto* warning = new InkSymbol(QStringLiteral("exclamationmark.triangle.fill"), 13);
    warning->setObjectName(QStringLiteral("waitingSymbol"));
    warning->setAccessibleName(QStringLiteral("Waiting for your answer"));
    PageChrome::setForeground(warning, YorbPalette::orange());
    // The order fixes the stack's indexes: 0 is the spinner and 1 the warning, as showConfirmation
    // expects. Both frames have the stack's own size, so switching doesn't move the title.
    m_busyIndicator->addWidget(framed(spinner, 16));
    m_busyIndicator->addWidget(framed(warning, 16));
    m_busyIndicator->setFixedSize(16, 16);
    transparent(m_busyIndicator);

    auto* title = transparent(new QWidget);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_busyIndicator);
    row->addWidget(PageChrome::text(QStringLiteral("On it…"), 14, QFont::DemiBold, 1));
    return title;
}

QWidget* PanelAgentTaskContent::makeWorkingRow()
{
    auto* card = new PanelCard;
    card->setObjectName(QStringLiteral("workingRow"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    row->addWidget(framed(new PanelSpinner(9, PanelColors::adaptiveTextColor(0.75), m_clock), 14));
    row->addWidget(PageChrome::text(QStringLiteral("Working on it…"), 13, QFont::Normal, 0.75));
    row->addStretch(1);
    return card;
}

// Besides the card it returns, this sets m_stepRows, the layout showSteps refills, and m_stepList,
// the scroll area whose height showSteps sets. It must run before the first showSteps.
PanelCard* PanelAgentTaskContent::makeStepsCard()
{
    auto* card = new PanelCard;
    card->setObjectName(QStringLiteral("stepsCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 10, 14, 10);

    auto* rows = transparent(new QWidget);
    m_stepRows = new QVBoxLayout(rows);
    m_stepRows->setContentsMargins(0, 0, 0, 0);
    m_stepRows->setSpacing(2);
    m_stepList = new PanelScrollArea(rows);
    m_stepList->setObjectName(QStringLiteral("stepList"));
    // A new step scrolls the list to its end.
    connect(m_stepList->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int maximum) { m_stepList->verticalScrollBar()->setValue(maximum); });
    layout->addWidget(m_stepList);
    return card;
}

void PanelAgentTaskContent::answerConfirmation(bool allow)
{
    // The manager resumes the wait once and empties it: a second answer, or one to a request that
    // is gone, finds nothing.
    if (const std::optional<AgentConfirmationRequest> request = m_agentManager.pendingConfirmationRequest())
        m_agentManager.answerConfirmation(request->id, allow);
}

// Rebuilds all the rows on each change instead of comparing old steps with new ones, since a row
// can't change its look. Pointers to earlier rows are invalid after this call.
void PanelAgentTaskContent::showSteps()
{
    // takeAt hands over the layout item but leaves its widget a child of the container, so both
    // are deleted; otherwise old rows would stay visible beneath the new ones. It returns null
    // once the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_stepRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<AgentStep> steps = m_agentManager.agentSteps();
    m_workingRow->setVisible(steps.isEmpty());
    m_stepsCard->setVisible(!steps.isEmpty());
    const QColor secondary = PanelColors::adaptiveTextColor(0.75);
    const QColor tertiary = PanelColors::adaptiveTextColor(0.52);
    int height = 0;
    for (const AgentStep& step : steps) {
        auto* row = new AgentStepRowView(step, secondary, tertiary, m_clock);
        // The height is added up from size hints because the new rows haven't been laid out yet.
        // Spacing counts only between rows, so the first adds none: three rows of 24 with a
        // spacing of 2 give 24 + 26 + 26 = 76.
        height += row->sizeHint().height() + (height > 0 ? m_stepRows->spacing() : 0);
        m_stepRows->addWidget(row);
    }
    // Short lists get exactly the height they need, and longer ones scroll: ten rows of 24 would
    // need 258 and are held at 240. With no steps the height is 0, but the card is hidden then
    // anyway.
    m_stepList->setFixedHeight(qMin(height, maxStepListHeight));
}

// The header's sign follows this wait alone: a pending user step leaves the spinner turning. When
// the request is gone, the card keeps its last content but is hidden.
void PanelAgentTaskContent::showConfirmation()
{
    const std::optional<AgentConfirmationRequest> request = m_agentManager.pendingConfirmationRequest();
    m_busyIndicator->setCurrentIndex(request ? 1 : 0);
    m_confirmationCard->setVisible(request.has_value());
    if (request)
        m_confirmationCard->setRequest(*request);
}

void PanelAgentTaskContent::showUserStep()
{
    const std::optional<UserClickRequest> request = m_agentManager.pendingUserClickRequest();
    m_userStepCard->setVisible(request.has_value());
    if (request)
        m_userStepCard->setLabel(request->label);
}

void PanelAgentTaskContent::resized()
{
    // Marks the cached size hint as out of date before the panel is asked to fit itself, so the
    // order matters. The callback must be set, as calling an empty std::function throws.
    updateGeometry();
    m_postPanelResize();
}

} // namespace kolvi
