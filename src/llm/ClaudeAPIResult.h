#pragma once

#include "llm/ClaudeAPIError.h"

#include <utility>
#include <variant>

namespace kolvi {

// The outcome of one language-model request: a value, a failure, or a cancellation. A request
// cancelled through its token ends as cancelled, never as a failure, whatever error followed.
template <typename T>
class ClaudeAPIResult {
public:
    static ClaudeAPIResult success(T value) { return ClaudeAPIResult(std::move(value)); }
    static ClaudeAPIResult failure(ClaudeAPIError error) { return ClaudeAPIResult(std::move(error)); }
    static ClaudeAPIResult cancelled() { return ClaudeAPIResult(Cancelled{}); }

    bool isSuccess() const { return std::holds_alternative<T>(m_state); }
    bool isFailure() const { return std::holds_alternative<ClaudeAPIError>(m_state); }
    bool isCancelled() const { return std::holds_alternative<Cancelled>(m_state); }

    // Only when isSuccess().
    const T& value() const { return std::get<T>(m_state); }
    // Only when isFailure().
    const ClaudeAPIError& error() const { return std::get<ClaudeAPIError>(m_state); }

    // The same failure or cancellation as another result's, for a different value type.
    template <typename U>
    static ClaudeAPIResult unsuccessful(const ClaudeAPIResult<U>& other)
    {
        return other.isCancelled() ? cancelled() : failure(other.error());
    }

private:
    struct Cancelled {};
    explicit ClaudeAPIResult(std::variant<T, ClaudeAPIError, Cancelled> state) : m_state(std::move(state)) {}

    std::variant<T, ClaudeAPIError, Cancelled> m_state;
};

} // namespace kolvi
