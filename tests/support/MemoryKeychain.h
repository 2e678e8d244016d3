#pragma once

#include "core/Keychain.h"

#include <QMap>
#include <QPair>

#include <coroutine>
#include <utility>

namespace kolvi::test {

// A keychain in memory that can be told to refuse reads, new items or removals, as a locked or
// absent one does.
class MemoryKeychain final : public Keychain {
public:
    QMap<QPair<QString, QString>, QByteArray> items; // (service, account) → data
    bool refusesReads = false;
    bool refusesWrites = false;
    bool refusesRemovals = false;
    int reads = 0;
    // While set, a read answers what it found only when the test opens the gate, as a keyring that asks
    // to be unlocked does.
    struct Gate {
        std::coroutine_handle<> waiting;
        // The awaiter refers to the gate, since the coroutine machinery may copy what is awaited.
        auto passage()
        {
            struct Awaiter {
                Gate& gate;
                bool await_ready() const noexcept { return false; }
                void await_suspend(std::coroutine_handle<> reader) noexcept { gate.waiting = reader; }
                void await_resume() const noexcept { }
            };
            return Awaiter{*this};
        }
        void open() { std::exchange(waiting, {}).resume(); }
    };
    Gate* readGate = nullptr;

    QCoro::Task<ReadResult> read(QString service, QString account) override
    {
        ++reads;
        if (refusesReads)
            co_return ReadResult{Status::failed, {}};
        const auto item = items.constFind({service, account});
        const ReadResult found =
            item == items.cend() ? ReadResult{Status::notFound, {}} : ReadResult{Status::ok, *item};
        if (readGate)
            co_await readGate->passage();
        co_return found;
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
        if (refusesRemovals)
            co_return Status::failed;
        co_return items.remove({service, account}) > 0 ? Status::ok : Status::notFound;
    }
};

} // namespace kolvi::test
