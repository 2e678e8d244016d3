/*
 * Stands in for a skill library: loading ignores both filters and returns the same error, without
 * any request.
 */
#include "app/UnavailableSkillLibrary.h"

namespace kolvi {

QCoro::Task<Result<QList<LibrarySkill>>> UnavailableSkillLibrary::fetchSkills(std::optional<QString>,
                                                                              std::optional<QString>)
{
    co_return Result<QList<LibrarySkill>>::failure(
        Error::plain(domain, 1, QStringLiteral("The skill library can't be reached from this build.")));
}

// Does nothing and reports nothing to the caller.
void UnavailableSkillLibrary::install(const LibrarySkill&)
{
}

} // namespace kolvi
