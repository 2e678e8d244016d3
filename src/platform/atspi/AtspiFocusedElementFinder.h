#pragma once

#include "platform/atspi/FocusedElementFinder.h"

#include <functional>
#include <optional>

struct _AtspiAccessible;

namespace kolvi {

// Finds the focused element over AT-SPI: in the application whose process owns the front window
// (or, when no front process is known, in the window that says it is active), the first element
// in tree order that has the focused state. Only showing parts of the tree are walked, and at most
// maxVisits elements per lookup. Main thread only; never walks this process's own tree.
class AtspiFocusedElementFinder : public FocusedElementFinder {
public:
    using FrontProcess = std::function<std::optional<long long>()>;
    static constexpr int maxVisits = 5000;

    explicit AtspiFocusedElementFinder(FrontProcess frontProcess);

    Lookup focusedElement() override;

private:
    // A new reference to the focused element under root, or null.
    _AtspiAccessible* findFocused(_AtspiAccessible* root, bool windowsMustBeActive, int& visitsLeft) const;

    FrontProcess m_frontProcess;
};

} // namespace kolvi
