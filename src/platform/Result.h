#pragma once

#include "platform/Error.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace kolvi {

// The outcome of any asynchronous operation: a value, a failure, or a cancellation. An operation
// cancelled through its token ends as cancelled, never as a failure, whatever error followed.
template <typename T = void> class Result {
    struct Cancelled {
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };
    struct Done {
        friend bool operator==(const Done&, const Done&) = default;
    };
    using Value = std::conditional_t<std::is_void_v<T>, Done, T>;

public:
    template <typename U = T>
    requires(!std::is_void_v<U>) static Result success(U value)
    {
        return Result(State(std::in_place_index<0>, std::move(value)));
    }
    template <typename U = T>
    requires std::is_void_v<U>
    static Result success() { return Result(State(std::in_place_index<0>, Done{})); }
    static Result failure(Error error) { return Result(State(std::in_place_index<1>, std::move(error))); }
    static Result cancelled() { return Result(State(std::in_place_index<2>, Cancelled{})); }

    // The same failure or cancellation as another, unsuccessful result of any value type.
    template <typename U> static Result unsuccessful(const Result<U>& other)
    {
        return other.isCancelled() ? cancelled() : failure(other.error());
    }

    bool isSuccess() const { return m_state.index() == 0; }
    bool isFailure() const { return m_state.index() == 1; }
    bool isCancelled() const { return m_state.index() == 2; }

    // Only when isSuccess().
    template <typename U = T>
    requires(!std::is_void_v<U>) const U& value() const& { return std::get<0>(m_state); }
    template <typename U = T>
    requires(!std::is_void_v<U>) U && value() && {
        return std::get<0>(std::move(m_state));
    }
    // Only when isFailure().
    const Error& error() const { return std::get<1>(m_state); }

    friend bool operator==(const Result&, const Result&) = default;

private:
    using State = std::variant<Value, Error, Cancelled>;
    explicit Result(State state) : m_state(std::move(state)) { }

    State m_state;
};

} // namespace kolvi
