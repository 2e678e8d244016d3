/*
 * Holds the card's four values and announces changes to them. Every setter compares first, so
 * writing an equal value emits nothing, and stores before it emits, so a slot that reads the model
 * back already sees the new value.
 */
#include "agent/AgentResultCardModel.h"

namespace kolvi {

AgentResultCardModel::AgentResultCardModel(QObject* parent) : QObject(parent)
{
}

void AgentResultCardModel::setResult(std::optional<AgentTaskResult> result)
{
    if (result == m_result)
        return;
    m_result = std::move(result);
    emit resultChanged();
}

void AgentResultCardModel::setExpanded(bool expanded)
{
    if (expanded == m_isExpanded)
        return;
    m_isExpanded = expanded;
    emit isExpandedChanged();
}

void AgentResultCardModel::setAccentColor(const QColor& color)
{
    if (color == m_accentColor)
        return;
    m_accentColor = color;
    emit accentColorChanged();
}

void AgentResultCardModel::setFollowUpListening(bool listening)
{
    if (listening == m_isFollowUpListening)
        return;
    m_isFollowUpListening = listening;
    emit isFollowUpListeningChanged();
}

} // namespace kolvi
