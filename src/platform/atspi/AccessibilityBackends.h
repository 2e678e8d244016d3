#pragma once

#include "platform/Clock.h"
#include "platform/atspi/FocusSearch.h"
#include "platform/atspi/FocusedElementFinder.h"
#include "platform/atspi/UiElement.h"

#include <functional>
#include <memory>
#include <optional>

namespace kolvi {

// What the program reads and operates of other applications over AT-SPI. It lives in a library of its
// own, opened when first needed (AccessibilityLibrary), so that the accessibility client and GLib's
// object system cost nothing at start.
class AccessibilityBackends {
public:
    // The process that owns the front window, if known.
    using FrontProcess = std::function<std::optional<long long>()>;

    virtual ~AccessibilityBackends() = default;

    virtual std::unique_ptr<UiApplications> makeUiApplications() = 0;
    // clock must outlive the finder.
    virtual std::unique_ptr<FocusedElementFinder>
    makeFocusedElementFinder(FrontProcess frontProcess, const Clock& clock, FocusSearch::Limits limits) = 0;
};

} // namespace kolvi
