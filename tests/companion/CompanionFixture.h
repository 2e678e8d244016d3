#pragma once

#include "FakeCompanionParts.h"
#include "app/CompanionComposition.h"
#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "companion/CompanionManager.h"
#include "core/AuthManager.h"
#include "speech/dictation/DictationEngineFakes.h"
#include "speech/dictation/PoclaDictationManager.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kolvi::test {

// A companion on fakes, in settings of its own: its permissions answered by the test, a fake
// keyboard, the dictation engine real with a fake speech provider, and everything it sends and says
// recorded. Not started.
class CompanionFixture : public ::testing::Test {
protected:
    using Adjust = std::function<void(CompanionManager::Dependencies&)>;

    // Makes a fresh companion in place of the last one; adjust may change its parts first.
    void makeCompanion(const Adjust& adjust = {})
    {
        companion.reset();
        auto provider = std::make_unique<FakeProvider>();
        this->provider = provider.get();
        auto engine = std::make_unique<PoclaDictationManager>(PoclaDictationManager::Dependencies{
            std::move(provider), std::make_unique<FakeCapture>(), std::make_unique<FakePermissions>(), &clock});
        CompanionManager::Dependencies dependencies = fakeCompanionParts(answers, clock, &keySource, record);
        dependencies.dictationManager = std::move(engine);
        if (adjust)
            adjust(dependencies);
        companion = CompanionComposition::build(auth, std::move(dependencies));
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    ShellTestEnvironment environment;
    FakeClock clock;
    // A user signed in, whose access token the turns send.
    FakeBackendAuthClient client{QStringLiteral("user@example.com")};
    AuthManager auth{client, std::nullopt, clock};
    std::shared_ptr<PermissionAnswers> answers = std::make_shared<PermissionAnswers>();
    std::shared_ptr<CompanionRecord> record = std::make_shared<CompanionRecord>();
    FakeKeySource* keySource = nullptr;
    FakeProvider* provider = nullptr;
    std::unique_ptr<CompanionManager> companion;
};

} // namespace kolvi::test
