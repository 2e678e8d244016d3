#pragma once

#include "platform/Clock.h"
#include "platform/atspi/FocusSearch.h"
#include "platform/atspi/FocusedElementFinder.h"

#include <functional>
#include <optional>

namespace kolvi {

// Finds the focused element over AT-SPI: in the application whose process owns the front window
// (or, when no front process is known, in the window that says it is active), the first element
// in tree order that has the focused state. Only showing parts of the tree are walked, within the
// search's limits. Runs on the accessibility thread (AccessibilityThread) only; never walks this
// process's own tree.
class AtspiFocusedElementFinder : public FocusedElementFinder {
public:
    using FrontProcess = std::function<std::optional<long long>()>;

    AtspiFocusedElementFinder(FrontProcess frontProcess, const Clock& clock, FocusSearch::Limits limits = {});

    Lookup focusedElement() override;

private:
    FrontProcess m_frontProcess;
    FocusSearch::Limits m_limits;
    const Clock& m_clock;
};

} // namespace kolvi
