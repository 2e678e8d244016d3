// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "platform/atspi/AtspiFocusedElementFinder.h"

#include "platform/atspi/AccessibilityBus.h"
#include "platform/atspi/AtspiElement.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace kolvi {

namespace {

// Once libatspi is connected, later calls end at the first check; while the bus is missing, each
// lookup looks for it again.
bool ensureInitialised()
{
    if (atspi_is_initialized())
        return true;
    // libatspi aborts the program when it cannot reach a bus: look before it connects.
    if (!AccessibilityBus::isAvailable())
        return false;
    return atspi_init() >= 0;
}

// Fetches the children in index order, each with a reference the caller must release. A child that
// can't be fetched is left out, and a count of zero or less gives an empty list.
std::vector<AtspiAccessible*> children(AtspiAccessible* parent)
{
    std::vector<AtspiAccessible*> result;
    const gint count = atspi_accessible_get_child_count(parent, nullptr);
    for (gint i = 0; i < count; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, i, nullptr))
            result.push_back(child);
    }
    return result;
}

void release(std::vector<AtspiAccessible*>& accessibles)
{
    for (AtspiAccessible* accessible : accessibles)
        g_object_unref(accessible);
    accessibles.clear();
}

} // namespace

AtspiFocusedElementFinder::AtspiFocusedElementFinder(FrontProcess frontProcess)
    : m_frontProcess(std::move(frontProcess))
{
}

// Picks the applications to search, then takes the first focused element found in them. With front
// process 42 only applications of process 42 are searched; with none known, all but our own are,
// and there only in active windows.
FocusedElementFinder::Lookup AtspiFocusedElementFinder::focusedElement()
{
    if (!ensureInitialised())
        return {accessibilityUnavailable, nullptr};
    const long long ownPid = QCoreApplication::applicationPid();
    // 0: no front process known (no process has id 0).
    const long long frontPid = m_frontProcess ? m_frontProcess().value_or(0) : 0;
    if (frontPid == ownPid)
        return {ownProcess, nullptr};

    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return {accessibilityUnavailable, nullptr};
    std::vector<AtspiAccessible*> applications = children(desktop);
    g_object_unref(desktop);

    bool frontApplicationSeen = false;
    AtspiAccessible* focused = nullptr;
    // One budget for the whole lookup: 4000 visits in a first application leave 1000 for those
    // after it.
    int visitsLeft = maxVisits;
    for (AtspiAccessible* application : applications) {
        const long long pid = atspi_accessible_get_process_id(application, nullptr);
        if (pid == ownPid || (frontPid != 0 && pid != frontPid))
            continue;
        frontApplicationSeen = true;
        focused = findFocused(application, frontPid == 0, visitsLeft);
        if (focused)
            break;
    }
    release(applications);
    // The reference findFocused returned goes on to the element, so it isn't released here.
    if (focused)
        return {success, std::make_unique<AtspiElement>(focused)};
    // Only a known front process that matched no application gives noFrontApplication; an
    // application searched in vain, or a spent budget, gives noFocusedElement.
    return {frontPid != 0 && !frontApplicationSeen ? noFrontApplication : noFocusedElement, nullptr};
}

AtspiAccessible* AtspiFocusedElementFinder::findFocused(AtspiAccessible* root, bool windowsMustBeActive, int& visitsLeft) const
{
    // The application's top-level windows; without a known front process only the active one.
    std::vector<AtspiAccessible*> pending = children(root);
    if (windowsMustBeActive) {
        // Erasing drops just the pointer, so a rejected window's reference has to be released
        // here.
        std::erase_if(pending, [](AtspiAccessible* window) {
            const bool active = AtspiElement::hasState(window, ATSPI_STATE_ACTIVE);
            if (!active)
                g_object_unref(window);
            return !active;
        });
    }
    // Depth-first in tree order: pending is a stack with the next element at the back.
    std::reverse(pending.begin(), pending.end());
    AtspiAccessible* found = nullptr;
    while (!pending.empty() && !found && visitsLeft-- > 0) {
        AtspiAccessible* element = pending.back();
        pending.pop_back();
        // Tested before the showing state, so a focused element counts even when it isn't showing.
        // Leaving the loop here skips the unref below and keeps its reference for the caller.
        if (AtspiElement::hasState(element, ATSPI_STATE_FOCUSED)) {
            found = element;
            break;
        }
        if (AtspiElement::hasState(element, ATSPI_STATE_SHOWING)) {
            std::vector<AtspiAccessible*> below = children(element);
            // Children A, B, C are pushed as C, B, A, so A is visited next, and all of them before
            // the element's own siblings.
            pending.insert(pending.end(), below.rbegin(), below.rend());
        }
        g_object_unref(element);
    }
    // Releases what an early end left on the stack; the found element was popped before and isn't
    // among it.
    release(pending);
    return found;
}

} // namespace kolvi
