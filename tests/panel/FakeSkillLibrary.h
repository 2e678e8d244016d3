#pragma once

#include "knowledge/YorbSkillStore.h"
#include "panel/pages/skills/SkillLibrary.h"

#include <coroutine>
#include <map>

namespace kolvi::test {

// The online skill library as a test drives it: records every request and answers each one when
// the test says so, in any order, at once. Installs into the given store as the library client does.
class FakeSkillLibrary : public SkillLibrary {
public:
    using Skills = Result<QList<CatalogSkill>>;
    struct Request {
        std::optional<QString> category;
        std::optional<QString> search;
    };

    explicit FakeSkillLibrary(YorbSkillStore& store) : m_store(store) { }

    QCoro::Task<Skills> fetchSkills(std::optional<QString> category, std::optional<QString> search) override
    {
        const qsizetype request = requests.size();
        requests.append({std::move(category), std::move(search)});
        co_return co_await Answer{*this, request};
    }

    bool install(const CatalogSkill& skill) override
    {
        installs.append(skill.id);
        for (const YorbSkill& stored : m_store.skills()) {
            if (stored.remoteID == skill.id)
                return true;
        }
        const QDateTime now = m_store.now();
        return m_store.install({QUuid::createUuid(), skill.name, skill.summary, skill.whenToUse, skill.instructions,
                                skill.category, skill.icon, true, now, now, skill.authorName, skill.id,
                                skill.usageCount});
    }

    // Answers the request of that number (0 the first); its caller goes on before this returns.
    void answer(qsizetype request, Skills skills)
    {
        m_answers.insert_or_assign(request, std::move(skills));
        if (auto waiting = m_waiting.extract(request))
            waiting.mapped().resume();
    }
    void answerLast(Skills skills) { answer(requests.size() - 1, std::move(skills)); }

    QList<Request> requests;
    QStringList installs;

private:
    struct Answer {
        FakeSkillLibrary& library;
        qsizetype request;

        bool await_ready() const { return library.m_answers.contains(request); }
        void await_suspend(std::coroutine_handle<> caller) { library.m_waiting.insert_or_assign(request, caller); }
        Skills await_resume() { return library.m_answers.extract(request).mapped(); }
    };

    YorbSkillStore& m_store;
    std::map<qsizetype, Skills> m_answers;
    std::map<qsizetype, std::coroutine_handle<>> m_waiting;
};

} // namespace kolvi::test
