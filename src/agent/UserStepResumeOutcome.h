#pragma once

#include <QString>

namespace kolvi {

// How the user finished an awaited step.
struct UserStepResumeOutcome {
    enum Kind { spoke, clicked, rightClicked, hovered };

    Kind kind = clicked;
    // What the user said; only for spoke.
    QString transcript;

    static UserStepResumeOutcome spokeTranscript(const QString& text) { return {spoke, text}; }

    friend bool operator==(const UserStepResumeOutcome&, const UserStepResumeOutcome&) = default;
};

} // namespace kolvi
