/*
 * Derives a task's accent colour and the start delay of its bubble from bytes of its UUID, so
 * nothing has to be stored: the same id gives the same index, colour and delay in every run. The
 * shared state is a constant palette built on first use.
 */
#include "agent/AgentAccentColor.h"

namespace kolvi {

namespace {

// Byte index of the UUID in the order of its canonical text form.
unsigned uuidByte(const QUuid& uuid, int index)
{
    return unsigned(quint8(uuid.toRfc4122().at(index)));
}

} // namespace

const QList<QColor>& agentAccentPalette()
{
    static const QList<QColor> colors = {
        QColor::fromRgbF(0.36f, 0.55f, 1.0f),  QColor::fromRgbF(0.6f, 0.42f, 0.98f),
        QColor::fromRgbF(0.98f, 0.44f, 0.66f), QColor::fromRgbF(1.0f, 0.58f, 0.28f),
        QColor::fromRgbF(0.16f, 0.8f, 0.7f),   QColor::fromRgbF(0.36f, 0.78f, 0.46f),
        QColor::fromRgbF(0.98f, 0.72f, 0.26f), QColor::fromRgbF(0.42f, 0.68f, 0.98f),
        QColor::fromRgbF(0.96f, 0.42f, 0.42f), QColor::fromRgbF(0.52f, 0.54f, 0.98f),
        QColor::fromRgbF(0.28f, 0.82f, 0.56f), QColor::fromRgbF(0.9f, 0.46f, 0.9f),
    };
    return colors;
}

int agentAccentIndex(const QUuid& taskID)
{
    // All four bytes at 255 give 60 * 255 = 15300, so the sum can't overflow. Bytes 1, 0, 0, 2
    // give 7 + 46 = 53, and 53 % 12 picks index 5. Adding or reordering colours changes the colour
    // of existing tasks.
    const unsigned sum =
        7 * uuidByte(taskID, 0) + 13 * uuidByte(taskID, 5) + 17 * uuidByte(taskID, 10) + 23 * uuidByte(taskID, 15);
    return int(sum % unsigned(agentAccentPalette().size()));
}

QColor agentAccentColor(const QUuid& taskID)
{
    return agentAccentPalette().at(agentAccentIndex(taskID));
}

std::chrono::duration<double> floatPhaseDelay(const std::optional<AgentTaskResult>& result)
{
    if (!result)
        return std::chrono::duration<double>(0);
    // Two bytes add up to 510 at most, so the share stays within 0 and 1: 255 and 0 give 0.5, a
    // delay of 0.975 s.
    const double share = double(uuidByte(result->taskID, 0) + uuidByte(result->taskID, 8)) / 510.0;
    return share * floatHalfPeriod;
}

} // namespace kolvi
