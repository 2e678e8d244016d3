#pragma once

#include "core/AuthLocalStorage.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QMap>

#include <coroutine>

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
        NextTurn nextTurn;
        co_await nextTurn;
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }

private:
    // Goes on at a later turn of the event loop.
    struct NextTurn {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
        void await_resume() const noexcept { }
    };
};

} // namespace kolvi::test
