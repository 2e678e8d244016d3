/*
 * Plays the memory, skill and session stores with a single object. Facts and activities handed in
 * are trimmed and land in public lists, while the prompt texts and the skill count handed out are
 * whatever the test has put in the fields.
 */
#pragma once

#include "knowledge/KnowledgeStores.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

namespace kolvi {

// Stores in memory that keep what they are given, as the real ones do, and yield set blocks.
class FakeKnowledge : public MemoryStore, public SkillStore, public SessionStore {
public:
    struct Fact {
        QString text;
        std::optional<QString> bundleIdentifier;
        bool operator==(const Fact&) const = default;
    };
    struct Activity {
        QString summary;
        std::optional<QString> bundleIdentifier;
        bool operator==(const Activity&) const = default;
    };

    // All three roles are this same object, so it has to outlive whoever uses the stores.
    KnowledgeStores stores() { return {*this, *this, *this}; }

    QString promptBlock(const std::optional<QString>& bundleIdentifier) const override
    {
        // The block is the same for every application, so this field is the only trace of which
        // one was asked about; it is mutable because the query is const.
        lastPromptBundleIdentifier = bundleIdentifier;
        return memoryBlock;
    }
    qsizetype itemCount() const override { return facts.size(); }
    bool add(const QString& text, const std::optional<QString>& bundleIdentifier) override
    {
        const QString trimmed = text.trimmed();
        const bool known = std::any_of(facts.begin(), facts.end(), [&](const Fact& fact) {
            return fact.text.compare(trimmed, Qt::CaseInsensitive) == 0;
        });
        // The application plays no part in the match: after "Likes tea", adding " likes TEA " for
        // another application returns false and the first entry stays as it was.
        if (trimmed.isEmpty() || known)
            return false;
        facts.append({trimmed, bundleIdentifier});
        return true;
    }
    void forget(const QString& text) override
    {
        const QString words = text.toLower().trimmed();
        // Every text contains the empty string, so without this check a blank request would remove
        // all facts. The match is on any part of the text: "tea" also removes "Eats steak".
        if (!words.isEmpty())
            facts.removeIf([&](const Fact& fact) { return fact.text.toLower().contains(words); });
    }

    QString promptSection() const override { return skillsSection; }
    qsizetype activeSkillCount() const override { return activeSkills; }

    QString resumePromptLine() const override { return resumeLine; }
    void save(const QString& summary, const std::optional<QString>& bundleIdentifier) override
    {
        // Unlike facts, blank and repeated summaries are kept, so the list shows each call.
        savedActivities.append({summary.trimmed(), bundleIdentifier});
    }

    QList<Fact> facts;
    QString memoryBlock;
    mutable std::optional<QString> lastPromptBundleIdentifier;
    QString skillsSection;
    qsizetype activeSkills = 0;
    QString resumeLine;
    QList<Activity> savedActivities;
};

} // namespace kolvi
