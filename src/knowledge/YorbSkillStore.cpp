/*
 * Holds the installed skills in a file-backed record list and turns the active ones into prompt
 * text. Each change goes through m_skills, and its outcome through note, which signals a save and
 * gives the caller its bool. Edits of a stored skill share changeSkill, which finds, changes and
 * stamps it. The readers work from the list in memory.
 */
#include "knowledge/YorbSkillStore.h"

#include "core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/GraphemeText.h"
#include "platform/LogText.h"

#include <QDir>
#include <algorithm>

namespace kolvi {

namespace {

// Starts with a line break and ends without one, so pieces can be joined directly. The summary is
// not part of it.
QString promptPiece(const YorbSkill& skill)
{
    return QStringLiteral("\n## ") + skill.name + QStringLiteral("\nWhen to use: ") + skill.whenToUse
        + QLatin1Char('\n') + skill.instructions;
}

} // namespace

YorbSkillStore& YorbSkillStore::shared()
{
    static YorbSkillStore store(AppPaths::dataDir(), Clock::system(), YorbDebugLog::shared());
    return store;
}

YorbSkillStore::YorbSkillStore(const QString& folder, Clock& clock, YorbDebugLog& log, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_skills(QDir(folder).filePath(fileName), QStringLiteral("skills"), {maxSkills, maxFileBytes}, log)
{
}

QDateTime YorbSkillStore::now() const
{
    return m_clock.now();
}

bool YorbSkillStore::note(Records::Outcome outcome)
{
    // Directly connected readers run inside this emit, so they have seen the change before the
    // changing call returns.
    if (outcome == Records::Outcome::saved)
        emit skillsChanged();
    return Records::succeeded(outcome);
}

bool YorbSkillStore::store(const YorbSkill& skill, const QString& logLine)
{
    return note(m_skills.append(skill, maxSkills, logLine));
}

bool YorbSkillStore::install(const YorbSkill& skill)
{
    return store(skill, QStringLiteral("skill installed ") + LogText::quoted(skill.name));
}

bool YorbSkillStore::add(const YorbSkill& skill)
{
    return store(skill, QStringLiteral("skill + ") + LogText::quoted(skill.name));
}

bool YorbSkillStore::changeSkill(const QUuid& id, const std::function<QString(YorbSkill&)>& change)
{
    return note(m_skills.change([&](QList<YorbSkill>& skills) -> std::optional<QString> {
        YorbSkill* stored = recordWithId(skills, id);
        // An unknown id returns no log line, which tells the record list that nothing was changed.
        if (!stored)
            return std::nullopt;
        const QString logLine = change(*stored);
        // Has to follow the change: update overwrites the whole record, updatedAt included, and
        // would wipe out an earlier stamp.
        stored->updatedAt = m_clock.now();
        return logLine;
    }));
}

bool YorbSkillStore::update(const YorbSkill& skill)
{
    return changeSkill(skill.id, [&skill](YorbSkill& stored) {
        // Every field is taken over, so the caller must pass a complete skill, not just the edited
        // texts.
        stored = skill;
        return QStringLiteral("skill ↻ ") + LogText::quoted(skill.name);
    });
}

bool YorbSkillStore::setActive(const QUuid& id, bool isActive)
{
    return changeSkill(id, [isActive](YorbSkill& stored) {
        stored.isActive = isActive;
        return QStringLiteral("skill ") + (isActive ? QStringLiteral("on ") : QStringLiteral("off "))
            + LogText::quoted(stored.name);
    });
}

bool YorbSkillStore::remove(const QUuid& id)
{
    return note(m_skills.remove(id, QStringLiteral("skill − removed 1")));
}

QList<YorbSkill> YorbSkillStore::activeSkills() const
{
    QList<YorbSkill> active;
    // Taking begin and end from two calls works because skills() returns a reference to one list,
    // not a copy.
    std::copy_if(skills().begin(), skills().end(), std::back_inserter(active),
                 [](const YorbSkill& skill) { return skill.isActive; });
    std::stable_sort(active.begin(), active.end(),
                     [](const YorbSkill& a, const YorbSkill& b) { return a.updatedAt > b.updatedAt; });
    return active;
}

qsizetype YorbSkillStore::activeSkillCount() const
{
    return std::count_if(skills().begin(), skills().end(), [](const YorbSkill& skill) { return skill.isActive; });
}

QString YorbSkillStore::promptSection() const
{
    QString body;
    qsizetype characters = 0;
    for (const YorbSkill& skill : activeSkills()) {
        const QString piece = promptPiece(skill);
        const qsizetype pieceCharacters = GraphemeText::count(piece);
        // Exactly 8000 still fits. With pieces of 5000, 2500, 1000 and 100 characters the first
        // two go in (7500), the third would make 8500 and ends the loop, and the fourth is not
        // tried. A first piece above 8000 leaves the section empty. The header is not counted.
        if (characters + pieceCharacters > maxInjectedCharacters)
            break;
        body += piece;
        characters += pieceCharacters;
    }
    return body.isEmpty() ? QString() : promptHeader + body;
}

} // namespace kolvi
