#pragma once

#include "companion/prompts/RequestTraits.h"
#include "platform/FrontApplication.h"
#include "speech/focus/FocusedTextInputInfo.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace kolvi {

class PreparedScreenCapture;

// Everything a turn starts from, fixed when the dispatcher creates it: the final request text, what
// its phrases ask for, and the user's context as it was when the chord was pressed. Made once, filled
// by name, and handed on whole.
struct TurnRequest {
    QString transcript{};
    // Read from the transcript by RequestPhrases::traitsOf when the request is made.
    RequestTraits traits{};
    // The dictation chord started it.
    bool isDictation = false;
    // The press took the last improved text as the selection.
    bool isFollowUpImprovement = false;
    bool cameFromTyping = false;
    std::optional<QString> selectedText{};
    std::optional<FrontApplication> frontApplication{};
    std::optional<FocusedTextInputInfo> focusedFieldInfo{};
    // The JPEG of a region the user circled.
    std::optional<QByteArray> regionCrop{};
    // Set when the request continues a saved agent task.
    std::optional<QUuid> agentTaskID{};
    // The screens grabbed at the release of the chord that made the request, none for any other
    // request.
    std::shared_ptr<PreparedScreenCapture> releaseScreens{};

    // The identity of the application in front at the press; none when no application was seen
    // or it has no identity.
    std::optional<QString> frontBundleIdentifier() const
    {
        if (!frontApplication || frontApplication->bundleIdentifier.isEmpty())
            return std::nullopt;
        return frontApplication->bundleIdentifier;
    }
};

} // namespace kolvi
