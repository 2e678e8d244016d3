#pragma once

#include "platform/atspi/UiElement.h"

namespace kolvi {

// The applications on the accessibility bus. The front one is the one whose window says it is active.
class AtspiUiApplications : public UiApplications {
public:
    std::vector<Application> running() override;
    std::optional<Application> frontmost() override;
};

} // namespace kolvi
