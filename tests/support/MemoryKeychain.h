#pragma once

#include "app/core/Keychain.h"

#include <QMap>
#include <QPair>

namespace kolvi::test {

// A keychain in memory that can be told to refuse new items, as a locked or absent one does.
class MemoryKeychain final : public Keychain {
public:
    QMap<QPair<QString, QString>, QByteArray> items; // (service, account) → data
    bool refusesWrites = false;

    QCoro::Task<ReadResult> read(QString service, QString account) override
    {
        const auto item = items.constFind({service, account});
        if (item == items.cend())
            co_return ReadResult{Status::notFound, {}};
        co_return ReadResult{Status::ok, *item};
    }
    QCoro::Task<Status> write(QString service, QString account, QByteArray data) override
    {
        if (refusesWrites)
            co_return Status::failed;
        items.insert({service, account}, data);
        co_return Status::ok;
    }
    QCoro::Task<Status> remove(QString service, QString account) override
    {
        co_return items.remove({service, account}) > 0 ? Status::ok : Status::notFound;
    }
};

} // namespace kolvi::test
