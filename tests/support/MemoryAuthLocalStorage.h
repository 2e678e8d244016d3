#pragma once

#include "app/core/AuthLocalStorage.h"

#include <QCoroTimer>
#include <QMap>

namespace kolvi::test {

// Session storage in memory, for tests of the account that don't exercise the keychain. Reads
// finish on a later turn of the event loop, as the keychain's do.
class MemoryAuthLocalStorage final : public AuthLocalStorage {
public:
    QMap<QString, QByteArray> values;

    QCoro::Task<std::optional<Error>> store(QString key, QByteArray value) override
    {
        values.insert(key, value);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QByteArray>> retrieve(QString key) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
};

} // namespace kolvi::test
