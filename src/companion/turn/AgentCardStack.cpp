/*
 * Keeps the open result cards in two structures that have to agree: a map that owns each
 * controller by task ID, and an order list with the newest first. Presenting a card adds it to
 * both, then evicts and restacks; a dismissed card leaves both through its onDismiss callback. A
 * follow-up records speech with the dictation manager and passes the text on with the card's task
 * ID.
 */
#include "companion/turn/AgentCardStack.h"

#include "agent/AgentAccentColor.h"
#include "agent/SavedAgentTask.h"
#include "companion/state/VoiceState.h"
#include "platform/DetachedTask.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "ui/OwnWindow.h"

#include <QPointer>

namespace kolvi {

void AgentCardStack::LaterDeleter::operator()(AgentResultPanelController* controller) const
{
    // A card may be let go from inside its own dismissal.
    controller->deleteLater();
}

AgentCardStack::AgentCardStack(Collaborators collaborators, QObject* parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
{
}

AgentCardStack::~AgentCardStack()
{
    // No card is in the middle of its own dismissal here: the windows go at once.
    for (auto& [taskID, card] : m_agentCardControllers)
        delete card.release();
}

AgentResultPanelController* AgentCardStack::controller(const QUuid& taskID) const
{
    // Null when the task has no open card. The map keeps ownership, so the pointer is good only
    // until that card is removed.
    const auto found = m_agentCardControllers.find(taskID);
    return found == m_agentCardControllers.end() ? nullptr : found->second.get();
}

void AgentCardStack::presentAgentCard(const AgentTaskResult& result)
{
    const QColor accent = agentAccentColor(result.taskID);
    // A task whose card is open gets its new result in the same card, which keeps its place in the
    // stack.
    if (AgentResultPanelController* open = controller(result.taskID)) {
        open->show(result, accent);
        return;
    }
    // Removed controllers are deleted later and may outlive the stack, so their callbacks go
    // through a guarded pointer.
    const QPointer<AgentCardStack> self(this);
    const QUuid taskID = result.taskID;
    ControllerPtr card(new AgentResultPanelController(
        [self](const QUuid& id) {
            if (self)
                self->beginAgentCardFollowUp(id);
        },
        m_collaborators.desktop));
    card->onDismiss = [self, taskID] {
        if (self)
            self->removeAgentCard(taskID);
    };
    // Taken before the move into the map leaves card empty.
    AgentResultPanelController* shown = card.get();
    m_agentCardControllers.emplace(taskID, std::move(card));
    m_agentCardOrder.prepend(taskID);
    evictOldestCards(taskID);
    // Runs after the eviction, so only the remaining cards are numbered, and before show(), so the
    // new card already has stackIndex 0 when it appears.
    layoutAgentCards();
    shown->show(result, accent);
}

void AgentCardStack::evictOldestCards(const QUuid& newest)
{
    // Each pass has to shorten the list: dismiss() must reach removeAgentCard() before it returns,
    // or the same card would be picked again. The newest card is never evicted.
    while (m_agentCardOrder.size() > maxOpenAgentCards && m_agentCardOrder.last() != newest) {
        // Its dismissal takes it out of the stack.
        if (AgentResultPanelController* oldest = controller(m_agentCardOrder.last()))
            oldest->dismiss();
        else
            m_agentCardOrder.removeLast();
    }
}

void AgentCardStack::layoutAgentCards()
{
    for (int index = 0; index < m_agentCardOrder.size(); ++index) {
        AgentResultPanelController* card = controller(m_agentCardOrder.at(index));
        if (!card)
            continue;
        // Hidden cards are numbered too, but only visible ones are moved.
        card->stackIndex = index;
        if (card->isPanelVisible())
            card->layoutPanel(card->model().isExpanded(), true);
    }
}

void AgentCardStack::removeAgentCard(const QUuid& taskID)
{
    // taskID may refer to the copy inside the card's own onDismiss closure; because the controller
    // is deleted later, it is still valid for removeOne() after this erase.
    m_agentCardControllers.erase(taskID);
    if (!m_agentCardOrder.removeOne(taskID))
        return;
    layoutAgentCards();
}

void AgentCardStack::reopenSavedAgentTask(const SavedAgentTask& task)
{
    presentAgentCard(AgentTaskResult{QUuid::createUuid(), task.id, task.title, task.summary});
    m_collaborators.panel.dismissPanel();
}

void AgentCardStack::beginAgentCardFollowUp(const QUuid& taskID)
{
    PoclaDictationManager& dictation = m_collaborators.dictation;
    // Pressing again while the microphone button records ends that recording, whichever card it
    // was started from.
    if (dictation.isRecordingFromMicrophoneButton()) {
        m_collaborators.playSound(KeyChordHandler::Sound::release, KeyChordHandler::releaseSoundLead);
        dictation.stopDictation(PoclaDictationStartSource::microphoneButton);
        return;
    }
    const CompanionVoiceState state = m_collaborators.voice.state();
    // While a request is being processed or answered the press is ignored, without a sound.
    if (state == CompanionVoiceState::processing || state == CompanionVoiceState::responding)
        return;
    m_collaborators.playSound(KeyChordHandler::Sound::press, KeyChordHandler::pressSoundLead);
    // Shown before the recording has started, as the start is asynchronous; recordFollowUp() takes
    // it back if no recording comes of it.
    if (AgentResultPanelController* card = controller(taskID))
        card->model().setFollowUpListening(true);
    const QPointer<AgentCardStack> self(this);
    PoclaDictationDraftCallbacks callbacks{
        [](const QString&) {},
        [self, taskID](const QString& text) {
            if (self)
                self->handleAgentCardFollowUp(text, taskID);
        },
    };
    runDetached(recordFollowUp(taskID, std::move(callbacks)), this);
}

QCoro::Task<> AgentCardStack::recordFollowUp(QUuid taskID, PoclaDictationDraftCallbacks callbacks)
{
    const QPointer<AgentCardStack> self(this);
    PoclaDictationManager& dictation = m_collaborators.dictation;
    QCoro::Task<> starting =
        dictation.startDictation(PoclaDictationStartSource::microphoneButton, QString(), std::move(callbacks), true);
    co_await starting;
    if (!self)
        co_return;
    // A start that was refused (no permission, another recording under way) brings no words: the
    // card stops saying it listens.
    const bool recording = dictation.isRecordingFromMicrophoneButton() || dictation.isFinalizingTranscript();
    // Looked up only after the wait, since the card may have been dismissed meanwhile. A recording
    // already being finalized counts as started: its words are still to come, and
    // handleAgentCardFollowUp() will clear the listening mark.
    AgentResultPanelController* card = controller(taskID);
    if (!recording && card)
        card->model().setFollowUpListening(false);
}

void AgentCardStack::handleAgentCardFollowUp(const QString& text, const QUuid& taskID)
{
    if (AgentResultPanelController* card = controller(taskID))
        card->model().setFollowUpListening(false);
    // The text is passed on even if the card has been closed since.
    m_collaborators.handleFollowUp(text, taskID);
}

} // namespace kolvi
