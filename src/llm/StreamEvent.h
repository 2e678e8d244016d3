#pragma once

#include <QJsonObject>
#include <QStringView>

namespace kolvi {

// One event of a streamed reply, its "type" read once by the reader so that each parser can switch
// on it instead of looking it up and comparing strings again.
struct StreamEvent {
    enum class Type {
        messageStart,
        contentBlockStart,
        contentBlockDelta,
        contentBlockStop,
        messageDelta,
        messageStop,
        error,
        other,
    };

    Type type = Type::other;
    QJsonObject object;

    // Type::other for a name no parser reads.
    static Type typeNamed(QStringView name);
};

} // namespace kolvi
