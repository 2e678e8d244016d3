#pragma once

#include "knowledge/MemoryStore.h"
#include "knowledge/SessionStore.h"
#include "knowledge/SkillStore.h"

namespace kolvi {

// The three stores whose blocks go into every system prompt and which reply tags change.
struct KnowledgeStores {
    // The program's stores in its data folder.
    static KnowledgeStores shared();

    MemoryStore& memory;
    SkillStore& skills;
    SessionStore& session;
};

} // namespace kolvi
