#pragma once

#include <QString>

#include <optional>

namespace kolvi {

// What ends a step the user performs with their own hands.
enum class UserStepWaitMode { click, rightClick, hover, userSaysContinue };

// The step the agent waits for, in the pixels of the screenshot the model saw (origin top left);
// the coordinator maps it onto the screen.
struct UserClickRequest {
    // The target point, or the grab point of a drag.
    double x = 0;
    double y = 0;
    // Approximate size of the target.
    std::optional<double> width;
    std::optional<double> height;
    // The one-line instruction shown at the mark.
    QString label;
    // Destination of a drag.
    std::optional<double> toX;
    std::optional<double> toY;
    UserStepWaitMode waitFor = UserStepWaitMode::click;

    friend bool operator==(const UserClickRequest&, const UserClickRequest&) = default;
};

} // namespace kolvi
