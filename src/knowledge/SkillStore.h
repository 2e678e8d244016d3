#pragma once

#include <QString>

namespace kolvi {

// The user's reusable instructions, as the companion's turn reads them.
class SkillStore {
public:
    virtual ~SkillStore() = default;

    // The active-skills block of the system prompt, or empty when no skill is active.
    virtual QString promptSection() const = 0;
    virtual qsizetype activeSkillCount() const = 0;
};

} // namespace kolvi
