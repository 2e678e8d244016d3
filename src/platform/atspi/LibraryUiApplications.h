#pragma once

#include "platform/atspi/AccessibilityLibrary.h"
#include "platform/atspi/UiElement.h"

#include <memory>

namespace kolvi {

// The applications on the accessibility bus, read through the accessibility library, which the first
// question opens. Without the library no application is running and none is in front.
class LibraryUiApplications : public UiApplications {
public:
    explicit LibraryUiApplications(AccessibilityLibrary& library);

    std::vector<Application> running() override;
    std::optional<Application> frontmost() override;

private:
    // Null when the library can't be opened.
    UiApplications* applications();

    AccessibilityLibrary& m_library;
    std::unique_ptr<UiApplications> m_applications;
};

} // namespace kolvi
