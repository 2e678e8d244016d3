#pragma once

#include "platform/Error.h"

namespace kolvi {

// The failures of meeting transcription itself; the texts are lower case where the meeting flow
// speaks them inside a sentence.
class MeetingTranscriptionError {
public:
    static inline const QString domain = QStringLiteral("MeetingTranscriptionError");
    enum Code { unsupported = 0, speechModelUnavailable = 2 };

    // The sound server or the engine's model is missing on this computer; also the line the
    // companion says when asked for a meeting here.
    static Error unsupportedError()
    {
        return Error::described(domain, unsupported,
                                QStringLiteral("meeting transcription isn't available on this computer"));
    }
    static Error speechModelUnavailableError()
    {
        return Error::described(domain, speechModelUnavailable,
                                QStringLiteral("the on-device speech model isn't available for your language"));
    }
};

} // namespace kolvi
