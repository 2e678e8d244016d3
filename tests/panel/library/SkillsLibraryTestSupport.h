#pragma once

#include "knowledge/SkillLibraryFixture.h"
#include "panel/library/SkillsLibraryState.h"
#include "support/FinishTask.h"

#include <QCoroTask>
#include <QLabel>

namespace kolvi::test {

// Three library skills in three categories; the second is trending, by Grace and used twice.
inline QList<CatalogSkill> threeSkills()
{
    CatalogSkill roaster =
        catalogSkill(QStringLiteral("s-1"), QStringLiteral("Resume Roaster"), QStringLiteral("Writing"));
    roaster.summary = QStringLiteral("Polishes a CV");
    CatalogSkill review = catalogSkill(QStringLiteral("s-2"), QStringLiteral("Code Review"), QStringLiteral("Coding"));
    review.isTrending = true;
    review.authorName = QStringLiteral("Grace");
    review.usageCount = 2;
    CatalogSkill crit = catalogSkill(QStringLiteral("s-3"), QStringLiteral("Design Crit"), QStringLiteral("Design"));
    return {roaster, review, crit};
}

inline QStringList namesOf(const QList<CatalogSkill>& skills)
{
    QStringList names;
    for (const CatalogSkill& skill : skills)
        names.append(skill.name);
    return names;
}

// The texts a view shows, in layout order.
inline QStringList textsIn(const QWidget* view)
{
    QStringList texts;
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        if (label->isVisibleTo(view))
            texts.append(label->text());
    }
    return texts;
}

// The loopback library with the window's state on it.
class SkillsLibraryTest : public SkillLibraryFixture {
protected:
    // The library lists skills; the review queue answers with pendingStatus and pending.
    void serve(const QList<CatalogSkill>& skills, int pendingStatus = 403, const QList<CatalogSkill>& pending = {})
    {
        library.route("GET", "/skills", Response::json(200, skillsBody(skills)));
        library.route("GET", "/skills/pending", Response::json(pendingStatus, skillsBody(pending)));
    }
    void load() { QCoro::waitFor(state.load()); }

    SkillsLibraryState state{baseURL(), authManager, store, folder.clock};
};

} // namespace kolvi::test
