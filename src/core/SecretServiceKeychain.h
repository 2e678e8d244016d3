#pragma once

#include "core/Keychain.h"
#include "platform/Clock.h"

#include <chrono>

namespace QKeychain {
class Job;
}

namespace kolvi {

// The Secret Service (gnome-keyring, KWallet) through qtkeychain, never with its plaintext fallback.
// A job that doesn't finish in time (a locked keyring waiting for the user) counts as failed.
class SecretServiceKeychain final : public Keychain {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{15'000};

    explicit SecretServiceKeychain(Clock& clock, std::chrono::milliseconds timeout = defaultTimeout);

    QCoro::Task<ReadResult> read(QString service, QString account) override;
    QCoro::Task<Status> write(QString service, QString account, QByteArray data) override;
    QCoro::Task<Status> remove(QString service, QString account) override;

private:
    static Status statusOf(const QKeychain::Job& job);

    Clock& m_clock;
    std::chrono::milliseconds m_timeout;
};

} // namespace kolvi
