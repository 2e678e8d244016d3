#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <memory>
#include <vector>

namespace kolvi {

// One element of an accessibility tree as the focus search reads it.
class FocusSearchNode {
public:
    virtual ~FocusSearchNode() = default;
    virtual bool isFocused() const = 0;
    // Only showing parts of a tree are searched below.
    virtual bool isShowing() const = 0;
    virtual std::vector<std::unique_ptr<FocusSearchNode>> children() const = 0;
};

// The first focused element in depth-first tree order, within a number of visits and a time:
// a huge or slow tree (a long web page, an application that answers slowly) ends the search
// empty-handed rather than late.
class FocusSearch {
public:
    struct Limits {
        int maxVisits = 5000;
        std::chrono::milliseconds maxTime{500};
    };

    FocusSearch(Limits limits, const Clock& clock);

    // Searches the roots in order; the time and visits are shared by every call on this search.
    std::unique_ptr<FocusSearchNode> findFocused(std::vector<std::unique_ptr<FocusSearchNode>> roots);

    int visits() const { return m_visits; }
    bool isExhausted() const;

private:
    Limits m_limits;
    const Clock& m_clock;
    std::chrono::milliseconds m_deadline;
    int m_visits = 0;
};

} // namespace kolvi
