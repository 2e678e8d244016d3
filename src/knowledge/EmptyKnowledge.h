#pragma once

#include "knowledge/KnowledgeStores.h"

namespace kolvi {

// Stands in for every store while none is configured: it adds nothing to a prompt and keeps
// nothing it is given.
class EmptyKnowledge final : public MemoryStore, public SkillStore, public SessionStore {
public:
    // One instance for the whole program.
    static EmptyKnowledge& shared();
    KnowledgeStores stores() { return {*this, *this, *this}; }

    QString promptBlock(const std::optional<QString>& bundleIdentifier) const override;
    qsizetype itemCount() const override { return 0; }
    void add(const QString& text, const std::optional<QString>& bundleIdentifier) override;
    void forget(const QString& text) override;

    QString promptSection() const override { return {}; }
    qsizetype activeSkillCount() const override { return 0; }

    QString resumePromptLine() const override { return {}; }
    void save(const QString& summary, const std::optional<QString>& bundleIdentifier) override;
};

} // namespace kolvi
