#include "knowledge/YorbSkillStore.h"

#include "app/core/YorbDebugLog.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/GraphemeText.h"
#include "platform/RecordCodec.h"

#include <QDir>
#include <algorithm>
#include <utility>

namespace kolvi {

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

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

YorbSkillStore::YorbSkillStore(const QString& folder, Clock& clock, YorbDebugLog& log)
    : m_clock(clock)
    , m_file(QDir(folder).filePath(fileName), QStringLiteral("skills"), log)
{
    m_skills = m_file.read([](const QJsonDocument& document) { return RecordCodec::decodeList<YorbSkill>(document); })
                   .value_or(QList<YorbSkill>());
}

QDateTime YorbSkillStore::now() const
{
    return m_clock.now();
}

bool YorbSkillStore::saveOrRestore(QList<YorbSkill> before, const QString& successLine)
{
    if (m_file.write(QJsonDocument(RecordCodec::encodeList(m_skills)), successLine))
        return true;
    m_skills = std::move(before);
    return false;
}

bool YorbSkillStore::store(const YorbSkill& skill, const QString& logLine)
{
    QList<YorbSkill> before = m_skills;
    m_skills.append(skill);
    if (m_skills.size() > maxSkills)
        m_skills.remove(0, m_skills.size() - maxSkills);
    return saveOrRestore(std::move(before), logLine);
}

bool YorbSkillStore::install(const YorbSkill& skill)
{
    return store(skill, QStringLiteral("skill installed ") + quoted(skill.name));
}

bool YorbSkillStore::add(const YorbSkill& skill)
{
    return store(skill, QStringLiteral("skill + ") + quoted(skill.name));
}

YorbSkill* YorbSkillStore::find(const QUuid& id)
{
    const auto found =
        std::find_if(m_skills.begin(), m_skills.end(), [&id](const YorbSkill& skill) { return skill.id == id; });
    return found == m_skills.end() ? nullptr : &*found;
}

bool YorbSkillStore::update(const YorbSkill& skill)
{
    QList<YorbSkill> before = m_skills;
    YorbSkill* stored = find(skill.id);
    if (!stored)
        return true;
    *stored = skill;
    stored->updatedAt = m_clock.now();
    return saveOrRestore(std::move(before), QStringLiteral("skill ↻ ") + quoted(skill.name));
}

bool YorbSkillStore::setActive(const QUuid& id, bool isActive)
{
    QList<YorbSkill> before = m_skills;
    YorbSkill* stored = find(id);
    if (!stored)
        return true;
    stored->isActive = isActive;
    stored->updatedAt = m_clock.now();
    return saveOrRestore(std::move(before),
                         QStringLiteral("skill ") + (isActive ? QStringLiteral("on ") : QStringLiteral("off "))
                             + quoted(stored->name));
}

bool YorbSkillStore::remove(const QUuid& id)
{
    QList<YorbSkill> before = m_skills;
    if (m_skills.removeIf([&id](const YorbSkill& skill) { return skill.id == id; }) == 0)
        return true;
    return saveOrRestore(std::move(before), QStringLiteral("skill − removed 1"));
}

QList<YorbSkill> YorbSkillStore::activeSkills() const
{
    QList<YorbSkill> active;
    std::copy_if(m_skills.begin(), m_skills.end(), std::back_inserter(active),
                 [](const YorbSkill& skill) { return skill.isActive; });
    std::stable_sort(active.begin(), active.end(),
                     [](const YorbSkill& a, const YorbSkill& b) { return a.updatedAt > b.updatedAt; });
    return active;
}

qsizetype YorbSkillStore::activeSkillCount() const
{
    return std::count_if(m_skills.begin(), m_skills.end(), [](const YorbSkill& skill) { return skill.isActive; });
}

QString YorbSkillStore::promptSection() const
{
    QString body;
    qsizetype characters = 0;
    for (const YorbSkill& skill : activeSkills()) {
        const QString piece = promptPiece(skill);
        const qsizetype pieceCharacters = GraphemeText::count(piece);
        if (characters + pieceCharacters > maxInjectedCharacters)
            break;
        body += piece;
        characters += pieceCharacters;
    }
    return body.isEmpty() ? QString() : promptHeader + body;
}

} // namespace kolvi
