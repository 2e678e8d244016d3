#pragma once

#include "core/RecordList.h"
#include "knowledge/SkillStore.h"
#include "knowledge/YorbSkill.h"

#include <QList>
#include <QObject>

namespace kolvi {

class Clock;

// The installed skills, oldest first, in "skills.json" of its folder. The active ones make up the
// skills section of every agent turn's system prompt. Readers that show the skills take a fresh copy
// of skills() at each skillsChanged. Main thread only.
class YorbSkillStore final : public QObject, public SkillStore {
    Q_OBJECT
public:
    static constexpr qsizetype maxSkills = 100;
    // The budget of the skill pieces of the prompt section, in user-perceived characters.
    static constexpr qsizetype maxInjectedCharacters = 8000;
    // A skill's texts are what a person types into the editor or submits to the library: a page or
    // two, far below 64 KiB.
    static constexpr qint64 maxFileBytes = maxSkills * 64 * 1024;
    static inline const QString fileName = QStringLiteral("skills.json");
    static inline const QString promptHeader = QStringLiteral(
        "the user has activated these skills — reusable instructions they've taught you. when a request matches "
        "a skill's \"when to use\", follow that skill's guidance (do not recite the skill back or mention that a "
        "skill exists):\n");

    // The program's skills in its data folder, made on first use.
    static YorbSkillStore& shared();

    // Reads folder/skills.json once.
    YorbSkillStore(const QString& folder, Clock& clock, YorbDebugLog& log, QObject* parent = nullptr);

    const QList<YorbSkill>& skills() const { return m_skills.records(); }
    QString filePath() const { return m_skills.filePath(); }

    // The store's time, for the stamps of a skill made outside it.
    QDateTime now() const;

    // Every change below keeps the skills as they were when the file can't be rewritten, so what a
    // view shows changed is changed for good; false then.
    // Both store the skill as given, without a test for duplicates; beyond maxSkills the oldest go,
    // active or not. install is the library's way in, add the skills page's.
    bool install(const YorbSkill& skill);
    bool add(const YorbSkill& skill);
    // Replaces the stored skill of the same id in place, stamped now; an unknown id changes nothing.
    bool update(const YorbSkill& skill);
    // Sets the switch and stamps the skill now, also when the switch does not change.
    bool setActive(const QUuid& id, bool isActive);
    bool remove(const QUuid& id);

    // The active skills, the most recently switched or edited first (equal times in stored order).
    QList<YorbSkill> activeSkills() const;
    // The header and the active skills in that order, as many as fit the budget, stopping at the
    // first that doesn't; empty when none fits.
    QString promptSection() const override;
    qsizetype activeSkillCount() const override;

signals:
    // After every change that was saved, the library's installs included.
    void skillsChanged();

private:
    using Records = RecordList<YorbSkill>;

    // Tells the readers of a saved change; false when the file couldn't take it.
    bool note(Records::Outcome outcome);

    bool store(const YorbSkill& skill, const QString& logLine);
    // Changes the stored skill of that id and stamps it now; the change gives the log line.
    bool changeSkill(const QUuid& id, const std::function<QString(YorbSkill&)>& change);

    Clock& m_clock;
    Records m_skills;
};

} // namespace kolvi
