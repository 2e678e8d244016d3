#pragma once

#include "platform/Clock.h"
#include "platform/atspi/AccessibilityLibrary.h"
#include "platform/atspi/FocusSearch.h"
#include "platform/atspi/FocusedElementFinder.h"

#include <memory>

namespace kolvi {

// Finds the focused element through the accessibility library, which the first lookup opens. Without
// the library every lookup finds accessibility unavailable.
class LibraryFocusedElementFinder : public FocusedElementFinder {
public:
    LibraryFocusedElementFinder(AccessibilityLibrary& library, AccessibilityBackends::FrontProcess frontProcess,
                                const Clock& clock, FocusSearch::Limits limits = {});

    Lookup focusedElement() override;

private:
    AccessibilityLibrary& m_library;
    AccessibilityBackends::FrontProcess m_frontProcess;
    const Clock& m_clock;
    FocusSearch::Limits m_limits;
    std::unique_ptr<FocusedElementFinder> m_finder;
};

} // namespace kolvi
