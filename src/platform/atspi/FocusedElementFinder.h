#pragma once

#include "platform/atspi/AccessibleElement.h"

#include <memory>

namespace kolvi {

// Finds the element that has keyboard focus in the application in front.
class FocusedElementFinder {
public:
    // Result codes of a lookup, printed in decimal; 0 is success.
    enum Status {
        success = 0,
        accessibilityUnavailable = 1, // no accessibility bus
        noFrontApplication = 2, // the front window's application is not on the bus
        noFocusedElement = 3,
        ownProcess = 4, // our own windows are in front: never walked (the walk would deadlock)
    };

    struct Lookup {
        int status = noFocusedElement;
        std::unique_ptr<AccessibleElement> element;
    };

    virtual ~FocusedElementFinder() = default;
    virtual Lookup focusedElement() = 0;
};

} // namespace kolvi
