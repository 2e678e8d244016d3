/*
 * Gathers the program-wide stores into one value that holds references, so copying it copies no
 * store.
 */
#include "knowledge/KnowledgeStores.h"

#include "knowledge/YorbMemory.h"
#include "knowledge/YorbSessionState.h"
#include "knowledge/YorbSkillStore.h"

namespace kolvi {

KnowledgeStores KnowledgeStores::shared()
{
    return {YorbMemory::shared(), YorbSkillStore::shared(), YorbSessionState::shared()};
}

} // namespace kolvi
