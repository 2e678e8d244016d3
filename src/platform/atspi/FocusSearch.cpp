/*
 * Walks trees of nodes on an explicit stack until one is focused or the visits or the time run
 * out. The stack owns its nodes: the found one moves to the caller, and the others are destroyed.
 */
#include "platform/atspi/FocusSearch.h"

#include <algorithm>
#include <iterator>

namespace kolvi {

// The time runs from construction, not from the first search: built at 10000 ms with 500 ms
// allowed, the search is exhausted from 10500 ms on.
FocusSearch::FocusSearch(Limits limits, const Clock& clock)
    : m_limits(limits)
    , m_clock(clock)
    , m_deadline(clock.monotonic() + limits.maxTime)
{
}

bool FocusSearch::isExhausted() const
{
    return m_visits >= m_limits.maxVisits || m_clock.monotonic() >= m_deadline;
}

std::unique_ptr<FocusSearchNode> FocusSearch::findFocused(std::vector<std::unique_ptr<FocusSearchNode>> roots)
{
    // A stack with the next element at the back.
    std::vector<std::unique_ptr<FocusSearchNode>> pending;
    std::move(roots.rbegin(), roots.rend(), std::back_inserter(pending));
    while (!pending.empty() && !isExhausted()) {
        std::unique_ptr<FocusSearchNode> node = std::move(pending.back());
        pending.pop_back();
        ++m_visits;
        if (node->isFocused())
            return node;
        if (node->isShowing()) {
            std::vector<std::unique_ptr<FocusSearchNode>> below = node->children();
            std::move(below.rbegin(), below.rend(), std::back_inserter(pending));
        }
    }
    return nullptr;
}

} // namespace kolvi
