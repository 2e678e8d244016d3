#pragma once

#include <QString>
#include <optional>

namespace kolvi {

// The remembered facts about the user, as the companion's turn reads and changes them.
class MemoryStore {
public:
    virtual ~MemoryStore() = default;

    // The memory block of the system prompt for the given front application (facts of no
    // application or of that one), or empty when no fact belongs there.
    virtual QString promptBlock(const std::optional<QString>& bundleIdentifier) const = 0;
    // Every remembered fact, whatever its application.
    virtual qsizetype itemCount() const = 0;
    // Keeps the fact unless it trims to nothing or is already known (ignoring case); true when it
    // was kept.
    virtual bool add(const QString& text, const std::optional<QString>& bundleIdentifier) = 0;
    // Drops every fact whose text contains these words, ignoring case.
    virtual void forget(const QString& text) = 0;
};

} // namespace kolvi
