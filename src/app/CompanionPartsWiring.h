#pragma once

#include "companion/CompanionManager.h"
#include "companion/turn/CompanionPartInputs.h"
#include "companion/turn/CompanionParts.h"

namespace kolvi {

// Builds the parts of a turn on the coordinator's core and operations: which part calls which, and
// through what. Only the composition root uses it.
namespace CompanionPartsWiring {

CompanionParts build(CompanionManager& companion, CompanionPartInputs inputs);

} // namespace CompanionPartsWiring

} // namespace kolvi
