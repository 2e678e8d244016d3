/*
 * Forwards the skills page's fetches and installs to a catalog client it owns.
 */
#include "panel/pages/skills/CatalogSkillLibrary.h"

namespace kolvi {

CatalogSkillLibrary::CatalogSkillLibrary(QString workerBaseURL, AuthManager& authManager, YorbSkillStore& store,
                                         Clock& clock)
    : m_catalog(std::move(workerBaseURL), authManager, store, clock)
{
}

QCoro::Task<Result<QList<CatalogSkill>>> CatalogSkillLibrary::fetchSkills(std::optional<QString> category,
                                                                          std::optional<QString> search)
{
    return m_catalog.fetchSkills(std::move(category), std::move(search));
}

bool CatalogSkillLibrary::install(const CatalogSkill& skill)
{
    // Narrowed to success or failure: the reason for a failed install does not reach the page.
    return m_catalog.install(skill).isSuccess();
}

} // namespace kolvi
