#include "core/SecretServiceKeychain.h"
#include "core/UserAPIKeys.h"
#include "panel/pages/settings/OwnKeyRow.h"
#include "panel/pages/settings/OwnKeysSection.h"
#include "support/FinishTask.h"
#include "support/TestDesktop.h"
#include "ui/PlainButton.h"

#include <QLineEdit>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using State = OwnKeyRow::State;

// The desktop's keyring under a service of this run's own, so tests elsewhere that use the
// program's service never see these items.
class ServiceOfItsOwn final : public Keychain {
public:
    QCoro::Task<ReadResult> read(QString, QString account) override { return m_keyring.read(m_service, account); }
    QCoro::Task<Status> write(QString, QString account, QByteArray data) override
    {
        return m_keyring.write(m_service, account, data);
    }
    QCoro::Task<Status> remove(QString, QString account) override { return m_keyring.remove(m_service, account); }

    QString service() const { return m_service; }

private:
    SecretServiceKeychain m_keyring{Clock::system()};
    QString m_service = kUserAPIKeysService + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
};

bool settles(const OwnKeyRow* row, State state)
{
    return QTest::qWaitFor([&] { return row->state() == state; }, 10'000);
}

TEST(OwnKeysKeyring, KeysRoundTripThroughTheDesktopKeyring)
{
    KOLVI_REQUIRE(Keyring);
    ServiceOfItsOwn keyring;
    SecretServiceKeychain plain(Clock::system());
    UserAPIKeys keys(keyring);
    {
        OwnKeysSection section(keys);
        section.refreshKeyFlags();
        OwnKeyRow* row = section.anthropicRow();
        ASSERT_TRUE(settles(row, State::notSet));
        row->field()->setText(QStringLiteral(" sk-ant-desktop \n"));
        row->saveButton()->click();
        ASSERT_TRUE(settles(row, State::set));
        EXPECT_TRUE(row->field()->text().isEmpty());
        EXPECT_TRUE(settles(section.elevenLabsRow(), State::notSet));
    }
    const Keychain::ReadResult stored = test::finish(plain.read(keyring.service(), kAnthropicAccount));
    EXPECT_EQ(stored.data, QByteArray("sk-ant-desktop"));

    // A later page finds it set, and Remove takes it out of the keyring.
    OwnKeysSection later(keys);
    later.refreshKeyFlags();
    ASSERT_TRUE(settles(later.anthropicRow(), State::set));
    later.anthropicRow()->removeButton()->click();
    ASSERT_TRUE(settles(later.anthropicRow(), State::notSet));
    EXPECT_EQ(test::finish(plain.read(keyring.service(), kAnthropicAccount)).status, Keychain::Status::notFound);
}

} // namespace
