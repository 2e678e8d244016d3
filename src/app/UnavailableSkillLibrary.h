#pragma once

#include "panel/pages/skills/SkillLibrary.h"

namespace kolvi {

// The skills page's library while the program has no client of the online library: every load
// fails (the page offers Retry) and nothing is installed.
class UnavailableSkillLibrary : public SkillLibrary {
public:
    static inline const QString domain = QStringLiteral("SkillLibrary");

    QCoro::Task<Result<QList<LibrarySkill>>> fetchSkills(std::optional<QString> category,
                                                         std::optional<QString> search) override;
    void install(const LibrarySkill& skill) override;
};

} // namespace kolvi
