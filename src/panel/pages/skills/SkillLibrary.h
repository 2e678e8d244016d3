#pragma once

#include "knowledge/CatalogSkill.h"
#include "platform/Result.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace kolvi {

// The online skill library as the skills page uses it.
class SkillLibrary {
public:
    virtual ~SkillLibrary() = default;

    // The library's skills of a category ("All" or none: every category) matching a search text
    // (none or blank: no search), in the library's order.
    virtual QCoro::Task<Result<QList<CatalogSkill>>> fetchSkills(std::optional<QString> category,
                                                                 std::optional<QString> search) = 0;
    // Puts the skill among the user's skills, active; a skill installed before is not added again.
    // False when the skills file couldn't take it: nothing was installed.
    virtual bool install(const CatalogSkill& skill) = 0;
};

} // namespace kolvi
