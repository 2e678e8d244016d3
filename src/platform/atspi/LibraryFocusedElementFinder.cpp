/*
 * Puts off making the real finder until a lookup needs it, then keeps it and passes every lookup
 * on. When the library doesn't open, nothing is stored, so the next lookup asks the library again.
 */
#include "platform/atspi/LibraryFocusedElementFinder.h"

namespace kolvi {

LibraryFocusedElementFinder::LibraryFocusedElementFinder(AccessibilityLibrary& library,
                                                         AccessibilityBackends::FrontProcess frontProcess,
                                                         const Clock& clock, FocusSearch::Limits limits)
    : m_library(library)
    , m_frontProcess(std::move(frontProcess))
    , m_clock(clock)
    , m_limits(limits)
{
}

FocusedElementFinder::Lookup LibraryFocusedElementFinder::focusedElement()
{
    if (!m_finder) {
        AccessibilityBackends* backends = m_library.open();
        if (!backends)
            return {accessibilityUnavailable, nullptr};
        // The front-process function is copied, while the clock goes on by reference.
        m_finder = backends->makeFocusedElementFinder(m_frontProcess, m_clock, m_limits);
    }
    return m_finder->focusedElement();
}

} // namespace kolvi
