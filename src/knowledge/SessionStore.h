#pragma once

#include <QString>
#include <optional>

namespace kolvi {

// The last unfinished activity, which lets the companion pick up work later.
class SessionStore {
public:
    virtual ~SessionStore() = default;

    // The resume line of the system prompt, or empty when there is nothing recent to resume.
    virtual QString resumePromptLine() const = 0;
    // Replaces the last activity unless the summary trims to nothing.
    virtual void save(const QString& summary, const std::optional<QString>& bundleIdentifier) = 0;
};

} // namespace kolvi
