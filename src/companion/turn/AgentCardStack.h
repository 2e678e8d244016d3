#pragma once

#include "agent/AgentResultPanelController.h"
#include "agent/AgentTaskResult.h"
#include "companion/services/PanelControl.h"
#include "companion/turn/KeyChordHandler.h"
#include "overlay/windows/CompanionVoiceState.h"
#include "speech/dictation/DictationTypes.h"

#include <QCoroTask>

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kolvi {

class PoclaDictationManager;
struct SavedAgentTask;
class VoiceState;

// The coordinator's result cards: one card per agent task, at most four open with the newest on
// top, each answerable by voice, and a saved task's card reopened from the task history. Main
// thread only.
class AgentCardStack : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        const VoiceState& voice;
        PoclaDictationManager& dictation;
        AgentResultPanelController::Desktop desktop;
        std::function<void(KeyChordHandler::Sound, std::chrono::milliseconds lead)> playSound;
        // The dispatcher, for the words of a card's follow-up: they continue that task.
        std::function<void(const QString& text, const QUuid& agentTaskID)> handleFollowUp;
        // Closed so a reopened card can be seen.
        PanelControl& panel;
    };

    static constexpr int maxOpenAgentCards = 4;

    explicit AgentCardStack(Collaborators collaborators, QObject* parent = nullptr);
    ~AgentCardStack() override;

    // Opens a card for the task on top of the stack, or refreshes the open card of the task in place.
    void presentAgentCard(const AgentTaskResult& result);
    void reopenSavedAgentTask(const SavedAgentTask& task);
    void removeAgentCard(const QUuid& taskID);
    void layoutAgentCards();
    // A card's follow-up button: records the words that continue the task, or sends them when it
    // records already.
    void beginAgentCardFollowUp(const QUuid& taskID);
    void handleAgentCardFollowUp(const QString& text, const QUuid& taskID);

    // The open cards, newest first.
    const QList<QUuid>& agentCardOrder() const { return m_agentCardOrder; }
    AgentResultPanelController* controller(const QUuid& taskID) const;

private:
    struct LaterDeleter {
        void operator()(AgentResultPanelController* controller) const;
    };
    using ControllerPtr = std::unique_ptr<AgentResultPanelController, LaterDeleter>;

    void evictOldestCards(const QUuid& newest);
    QCoro::Task<> recordFollowUp(QUuid taskID, PoclaDictationDraftCallbacks callbacks);

    Collaborators m_collaborators;
    std::map<QUuid, ControllerPtr> m_agentCardControllers;
    QList<QUuid> m_agentCardOrder;
};

} // namespace kolvi
