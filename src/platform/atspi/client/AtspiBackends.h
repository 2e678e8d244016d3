#pragma once

#include "platform/atspi/AccessibilityBackends.h"

namespace kolvi {

// The accessibility backends over libatspi: what the accessibility library gives the program.
class AtspiBackends : public AccessibilityBackends {
public:
    std::unique_ptr<UiApplications> makeUiApplications() override;
    std::unique_ptr<FocusedElementFinder> makeFocusedElementFinder(FrontProcess frontProcess, const Clock& clock,
                                                                   FocusSearch::Limits limits) override;
};

} // namespace kolvi
