#pragma once

#include <QString>
#include <optional>

namespace kolvi {

// A failure reported by speech input. localizedDescription is what any error says about itself;
// errorDescription is present only for errors written to be shown to the user as they stand.
struct PoclaError {
    QString domain;
    QString localizedDescription;
    std::optional<QString> errorDescription;

    // An error of our own whose message is meant for the user.
    static PoclaError described(const QString& domain, const QString& message)
    {
        return {domain, message, message};
    }
    // An error from a platform facility; its text is only a description.
    static PoclaError platform(const QString& domain, const QString& description)
    {
        return {domain, description, std::nullopt};
    }
};

} // namespace kolvi
