/*
 * Makes the libatspi-based implementations behind the backends interface; each call gives a new
 * object that the caller owns, and the finder gets its clock and limits from the caller.
 */
#include "platform/atspi/client/AtspiBackends.h"

#include "platform/atspi/client/AtspiFocusedElementFinder.h"
#include "platform/atspi/client/AtspiUiApplications.h"

namespace kolvi {

std::unique_ptr<UiApplications> AtspiBackends::makeUiApplications()
{
    return std::make_unique<AtspiUiApplications>();
}

std::unique_ptr<FocusedElementFinder>
AtspiBackends::makeFocusedElementFinder(FrontProcess frontProcess, const Clock& clock, FocusSearch::Limits limits)
{
    return std::make_unique<AtspiFocusedElementFinder>(std::move(frontProcess), clock, limits);
}

} // namespace kolvi
