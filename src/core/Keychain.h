#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace kolvi {

// Generic-password items, each named by a service and an account. Asynchronous: the desktop's
// secret store may have to ask the user to unlock it, so callers await instead of blocking.
class Keychain {
public:
    enum class Status { ok, notFound, failed };
    struct ReadResult {
        Status status = Status::failed;
        QByteArray data;
    };

    virtual ~Keychain() = default;

    virtual QCoro::Task<ReadResult> read(QString service, QString account) = 0;
    // Adds the item, replacing any item of the same service and account.
    virtual QCoro::Task<Status> write(QString service, QString account, QByteArray data) = 0;
    virtual QCoro::Task<Status> remove(QString service, QString account) = 0;

    // The desktop's Secret Service.
    static Keychain& system();
};

} // namespace kolvi
