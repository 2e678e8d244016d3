#pragma once

#include <QString>
#include <functional>

namespace kolvi {

// Which control started a dictation session.
enum class PoclaDictationStartSource { microphoneButton, keyboardShortcut };

inline QString caseName(PoclaDictationStartSource source)
{
    return source == PoclaDictationStartSource::microphoneButton ? QStringLiteral("microphoneButton")
                                                                 : QStringLiteral("keyboardShortcut");
}

enum class PoclaDictationPermissionProblem { microphoneAccessDenied, speechRecognitionDenied };

// How a session hands its text to the caller: updateDraftText replaces the caller's draft,
// submitDraftText submits the final text.
struct PoclaDictationDraftCallbacks {
    std::function<void(const QString&)> updateDraftText;
    std::function<void(const QString&)> submitDraftText;
};

} // namespace kolvi
