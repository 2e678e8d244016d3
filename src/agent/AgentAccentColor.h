#pragma once

#include "agent/AgentTaskResult.h"

#include <QColor>
#include <QList>
#include <QUuid>

#include <chrono>
#include <optional>

namespace kolvi {

// Every agent task keeps one accent colour for its whole life, taken from its UUID, so its card and
// its row in the task list always match.

// The twelve accent colours, built once.
const QList<QColor>& agentAccentPalette();
int agentAccentIndex(const QUuid& taskID);
QColor agentAccentColor(const QUuid& taskID);

// One half of the collapsed bubble's up-and-down float.
inline constexpr std::chrono::duration<double> floatHalfPeriod{1.95};
// How far into its cycle a collapsed card starts to float, so stacked bubbles don't bob in step;
// none without a result.
std::chrono::duration<double> floatPhaseDelay(const std::optional<AgentTaskResult>& result);

} // namespace kolvi
