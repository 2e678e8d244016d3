// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "platform/atspi/client/AtspiFocusedElementFinder.h"

#include "platform/atspi/client/AtspiElement.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace kolvi {

namespace {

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

// Holds one reference to its accessible.
class AtspiNode : public FocusSearchNode {
public:
    explicit AtspiNode(AtspiAccessible* accessible) : m_accessible(accessible) { }
    ~AtspiNode() override
    {
        if (m_accessible)
            g_object_unref(m_accessible);
    }
    AtspiNode(const AtspiNode&) = delete;
    AtspiNode& operator=(const AtspiNode&) = delete;

    bool isFocused() const override { return AtspiElement::hasState(m_accessible, ATSPI_STATE_FOCUSED); }
    bool isShowing() const override { return AtspiElement::hasState(m_accessible, ATSPI_STATE_SHOWING); }
    std::vector<std::unique_ptr<FocusSearchNode>> children() const override
    {
        return nodes(kolvi::children(m_accessible));
    }

    AtspiAccessible* take() { return std::exchange(m_accessible, nullptr); }

    static std::vector<std::unique_ptr<FocusSearchNode>> nodes(const std::vector<AtspiAccessible*>& accessibles)
    {
        std::vector<std::unique_ptr<FocusSearchNode>> result;
        result.reserve(accessibles.size());
        for (AtspiAccessible* accessible : accessibles)
            result.push_back(std::make_unique<AtspiNode>(accessible));
        return result;
    }

private:
    AtspiAccessible* m_accessible;
};

// The application's top-level windows; without a known front process only the active one.
std::vector<std::unique_ptr<FocusSearchNode>> windowsOf(AtspiAccessible* application, bool mustBeActive)
{
    std::vector<AtspiAccessible*> windows = children(application);
    if (mustBeActive) {
        std::erase_if(windows, [](AtspiAccessible* window) {
            const bool active = AtspiElement::hasState(window, ATSPI_STATE_ACTIVE);
            if (!active)
                g_object_unref(window);
            return !active;
        });
    }
    return AtspiNode::nodes(windows);
}

} // namespace

AtspiFocusedElementFinder::AtspiFocusedElementFinder(FrontProcess frontProcess, const Clock& clock,
                                                     FocusSearch::Limits limits)
    : m_frontProcess(std::move(frontProcess))
    , m_limits(limits)
    , m_clock(clock)
{
}

FocusedElementFinder::Lookup AtspiFocusedElementFinder::focusedElement()
{
    if (!AtspiElement::ensureClient())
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

    FocusSearch search(m_limits, m_clock);
    bool frontApplicationSeen = false;
    AtspiAccessible* focused = nullptr;
    for (AtspiAccessible* application : applications) {
        if (focused)
            break;
        const long long pid = atspi_accessible_get_process_id(application, nullptr);
        if (pid == ownPid || (frontPid != 0 && pid != frontPid))
            continue;
        frontApplicationSeen = true;
        if (std::unique_ptr<FocusSearchNode> found = search.findFocused(windowsOf(application, frontPid == 0)))
            focused = static_cast<AtspiNode&>(*found).take();
    }
    for (AtspiAccessible* application : applications)
        g_object_unref(application);
    if (focused)
        return {success, std::make_unique<AtspiElement>(focused)};
    return {frontPid != 0 && !frontApplicationSeen ? noFrontApplication : noFocusedElement, nullptr};
}

} // namespace kolvi
