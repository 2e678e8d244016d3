/*
 * Passes both questions to an object the library's backends make on first need, and answers with
 * an empty list or none while there is no such object.
 */
#include "platform/atspi/LibraryUiApplications.h"

namespace kolvi {

LibraryUiApplications::LibraryUiApplications(AccessibilityLibrary& library) : m_library(library)
{
}

std::vector<UiApplications::Application> LibraryUiApplications::running()
{
    UiApplications* applications = this->applications();
    return applications ? applications->running() : std::vector<Application>();
}

std::optional<UiApplications::Application> LibraryUiApplications::frontmost()
{
    UiApplications* applications = this->applications();
    return applications ? applications->frontmost() : std::nullopt;
}

// Keeps the object once made; after a failed opening the pointer stays null and the next question
// tries again.
UiApplications* LibraryUiApplications::applications()
{
    if (!m_applications) {
        if (AccessibilityBackends* backends = m_library.open())
            m_applications = backends->makeUiApplications();
    }
    return m_applications.get();
}

} // namespace kolvi
