#pragma once

#include <QString>
#include <QUuid>

namespace kolvi {

// What one result card shows of a finished agent task.
struct AgentTaskResult {
    // This showing of the result; a new one every time a card is presented.
    QUuid id;
    // The saved task the card belongs to: its follow-up continues it and its colour comes from it.
    QUuid taskID;
    QString title;
    QString summary;

    friend bool operator==(const AgentTaskResult&, const AgentTaskResult&) = default;
};

} // namespace kolvi
