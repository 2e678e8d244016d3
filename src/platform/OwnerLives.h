#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <type_traits>

namespace kolvi {

// What co_await ifOwnerLives(owner, awaitable) gives: the awaited value, or nothing once the owner
// is gone (true or false for an awaitable without a value).
template <typename T> using OwnerLivesResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

// Awaits awaitable and then continues only if owner still lives:
//
//     const auto reply = co_await ifOwnerLives(this, m_client.session());
//     if (!reply)
//         co_return; // this is gone: touch none of its members
//
// The owner is watched from the call on, before anything suspends.
template <typename Awaitable>
auto ifOwnerLives(const QObject* owner, Awaitable awaitable)
    -> QCoro::Task<OwnerLivesResult<QCoro::detail::awaitable_return_type_t<Awaitable>>>
{
    const QPointer<const QObject> guard(owner);
    if constexpr (std::is_void_v<QCoro::detail::awaitable_return_type_t<Awaitable>>) {
        co_await std::move(awaitable);
        co_return !guard.isNull();
    } else {
        auto value = co_await std::move(awaitable);
        if (guard.isNull())
            co_return std::nullopt;
        co_return std::move(value);
    }
}

} // namespace kolvi
