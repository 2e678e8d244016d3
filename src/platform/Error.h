#pragma once

#include <QString>

#include <optional>

namespace kolvi {

// A failure of any service. Each service keeps its own domain, codes and texts; the transport and
// parsers keep the domain, code and text of the layer that reported them. userMessage is present
// only for errors written to be shown to the user as they stand.
struct Error {
    QString domain;
    int code = 0;
    QString description;
    std::optional<QString> userMessage;

    // An error of our own whose text is meant for the user.
    static Error described(const QString& domain, int code, const QString& message)
    {
        return {domain, code, message, message};
    }
    // An error of a layer below; its text only describes what happened.
    static Error plain(const QString& domain, int code, const QString& description)
    {
        return {domain, code, description, std::nullopt};
    }

    friend bool operator==(const Error&, const Error&) = default;
};

} // namespace kolvi
