#pragma once

#include <QString>

namespace kolvi {

// The answer of a streamed text turn and the seconds the whole turn took.
struct StreamedTextReply {
    QString text;
    double elapsedSeconds = 0;
};

} // namespace kolvi
