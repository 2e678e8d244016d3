#pragma once

#include "knowledge/YorbSkillCatalog.h"
#include "panel/pages/skills/SkillLibrary.h"

namespace kolvi {

// The skills page's library: the online library's client.
class CatalogSkillLibrary : public SkillLibrary {
public:
    // workerBaseURL: the proxy endpoint's base address. Installs go into store.
    CatalogSkillLibrary(QString workerBaseURL, AuthManager& authManager, YorbSkillStore& store, Clock& clock);

    QCoro::Task<Result<QList<CatalogSkill>>> fetchSkills(std::optional<QString> category,
                                                         std::optional<QString> search) override;
    bool install(const CatalogSkill& skill) override;

private:
    YorbSkillCatalog m_catalog;
};

} // namespace kolvi
