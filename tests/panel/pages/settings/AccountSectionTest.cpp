#include "panel/pages/settings/AccountSection.h"

#include "app/FakeBackendAuthClient.h"
#include "app/ShellTestEnvironment.h"
#include "core/AuthManager.h"
#include "panel/pages/settings/DeleteAccountButton.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ElidedLabel.h"
#include "ui/PlainButton.h"

#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

using namespace kolvi;
using namespace std::chrono_literals;

namespace {

using Phase = DeleteAccountButton::Phase;
using Response = test::LoopbackHttpServer::Response;

const QString deletePath = QStringLiteral("/delete-account");

// A signed-in account whose proxy endpoint is a loopback server.
struct AccountSectionTest : ::testing::Test {
    test::ShellTestEnvironment environment;
    test::LoopbackHttpServer proxy;
    test::FakeBackendAuthClient client;
    test::FakeClock clock;
    std::unique_ptr<AuthManager> auth;
    std::unique_ptr<AccountSection> section;

    void SetUp() override { signIn(QStringLiteral("alice@example.com")); }

    void signIn(const QString& email)
    {
        client.stored = test::FakeBackendAuthClient::sessionFor(email);
        section.reset();
        auth =
            std::make_unique<AuthManager>(client, proxy.baseUrl().toString(), Clock::system(), [](const QString&) {});
        QSignalSpy restored(auth.get(), &AuthManager::restoreFinished);
        ASSERT_TRUE(auth->isRestoreFinished() || restored.wait(5000));
        section = std::make_unique<AccountSection>(*auth, clock);
        section->resize(400, section->sizeHint().height());
        section->show();
    }

    bool warningShown() const { return section->warningLine()->isVisibleTo(section.get()); }
};

TEST_F(AccountSectionTest, DeleteLooksAsItsStateSaysAndOnlyTheSecondTapDeletesOnce)
{
    struct Row {
        Phase phase;
        QString label;
        qreal fill;
        qreal border;
        bool warning;
        bool enabled;
        bool signOutEnabled;
    };
    const QString armedLabel = QStringLiteral("Tap again to permanently delete");
    const Row idle{Phase::idle, QStringLiteral("Delete account"), 0.06, 0.18, false, true, true};
    const Row armed{Phase::armed, armedLabel, 0.16, 0.45, true, true, true};
    const Row deleting{Phase::deleting, armedLabel, 0.16, 0.45, true, false, false};
    const auto expectRow = [&](const Row& row) {
        DeleteAccountButton* button = section->deleteButton();
        EXPECT_EQ(button->phase(), row.phase);
        const DeleteAccountButton::Look look = button->look();
        EXPECT_EQ(look.label, row.label);
        EXPECT_DOUBLE_EQ(look.fillOpacity, row.fill);
        EXPECT_DOUBLE_EQ(look.borderOpacity, row.border);
        EXPECT_EQ(look.showsSpinner, row.phase == Phase::deleting);
        EXPECT_EQ(look.enabled, row.enabled);
        EXPECT_EQ(warningShown(), row.warning);
        EXPECT_EQ(section->signOutButton()->isEnabled(), row.signOutEnabled);
    };

    std::atomic_bool arrived = false;
    QSemaphore answer;
    proxy.route("POST", deletePath, [&](const test::LoopbackHttpServer::Request&) {
        arrived = true;
        answer.acquire();
        return Response::json(500, "{}");
    });

    expectRow(idle);
    section->deleteButton()->click();
    expectRow(armed);
    QTest::qWait(50);
    EXPECT_TRUE(proxy.requestsTo(deletePath).isEmpty());

    section->deleteButton()->click();
    expectRow(deleting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.load(); }, 5000));
    // Taps while it runs change nothing.
    section->deleteButton()->click();
    section->tapDelete();
    expectRow(deleting);

    answer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section->isDeleting(); }, 5000));
    expectRow(idle);
    EXPECT_EQ(proxy.requestsTo(deletePath).size(), 1);
    EXPECT_EQ(section->errorLine()->text(), QStringLiteral("Couldn't delete your account. Please try again."));
    EXPECT_TRUE(section->errorLine()->isVisibleTo(section.get()));
    EXPECT_TRUE(auth->isSignedIn());

    // After a failure the next tap arms again rather than deleting.
    section->deleteButton()->click();
    expectRow(armed);
    EXPECT_EQ(proxy.requestsTo(deletePath).size(), 1);
}

TEST_F(AccountSectionTest, ASuccessfulDeletionSignsOut)
{
    proxy.route("POST", deletePath, Response::json(204, ""));
    section->deleteButton()->click();
    section->deleteButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->isSignedIn(); }, 5000));
    EXPECT_EQ(proxy.requestsTo(deletePath).size(), 1);
    EXPECT_FALSE(section->emailRow()->isVisibleTo(section.get()));
}

TEST_F(AccountSectionTest, AnArmedDeleteDisarmsAfterFiveSecondsOnHidingOrOnAnyOtherClick)
{
    struct Case {
        const char* name;
        std::function<void()> disarm;
    };
    const Case cases[] = {
        {"five seconds",
         [&] {
             clock.advance(4900ms);
             EXPECT_TRUE(section->isConfirmingDelete());
             clock.advance(100ms);
         }},
        {"the panel hides", [&] { section->hide(); }},
        {"a click elsewhere", [&] { QTest::mouseClick(section->email(), Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        section->show();
        section->deleteButton()->click();
        ASSERT_TRUE(section->isConfirmingDelete());
        c.disarm();
        EXPECT_FALSE(section->isConfirmingDelete());
        EXPECT_EQ(section->deleteButton()->phase(), Phase::idle);
        EXPECT_FALSE(warningShown());
    }
    // A click on the button itself is its second tap, not another click.
    section->show();
    proxy.route("POST", deletePath, Response::json(500, "{}"));
    section->deleteButton()->click();
    QTest::mouseClick(section->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(section->isDeleting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section->isDeleting(); }, 5000));
    EXPECT_EQ(proxy.requestsTo(deletePath).size(), 1);
}

TEST_F(AccountSectionTest, TheEmailRowShowsTheAddressCutInTheMiddleOrNothing)
{
    const QString longAddress = QStringLiteral("a.very.long.name.for.somebody.who.likes.long.addresses@example.com");
    signIn(longAddress);
    section->resize(200, section->height());
    QCoreApplication::processEvents();
    const QString shown = section->email()->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a.very"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".com"))) << shown.toStdString();

    signIn(QString());
    EXPECT_FALSE(section->emailRow()->isVisibleTo(section.get()));
}

TEST_F(AccountSectionTest, AnEarlierErrorShowsAtOnceAndSignOutSignsOut)
{
    proxy.route("POST", deletePath, Response::json(500, "{}"));
    QCoro::waitFor(auth->deleteAccount());
    AccountSection fresh(*auth, clock);
    EXPECT_EQ(fresh.errorLine()->text(), QStringLiteral("Couldn't delete your account. Please try again."));
    EXPECT_FALSE(fresh.errorLine()->isHidden());

    fresh.signOutButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->isSignedIn(); }, 5000));
    EXPECT_TRUE(fresh.errorLine()->isHidden());
}

} // namespace
