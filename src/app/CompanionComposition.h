#pragma once

#include "companion/CompanionManager.h"

#include <memory>

namespace kolvi {

class AnalyticsClient;
class AuthManager;

// The composition root of the companion: every part the caller left empty becomes the desktop's own
// or the program's shared one (stores, toasts, heads-up panels); the coordinator is built on them, and
// the parts of a turn on the coordinator.
// Tests hand in fakes for the parts they look at and take the rest from here.
namespace CompanionComposition {

CompanionManager::Dependencies withDesktopParts(CompanionManager::Dependencies given, AnalyticsClient& analytics);
std::unique_ptr<CompanionManager> build(AuthManager& authManager, CompanionManager::Dependencies given,
                                        AnalyticsClient& analytics);
// With the program's shared analytics client.
std::unique_ptr<CompanionManager> build(AuthManager& authManager, CompanionManager::Dependencies given);

} // namespace CompanionComposition

} // namespace kolvi
