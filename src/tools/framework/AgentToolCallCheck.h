#pragma once

#include <QString>

namespace kolvi {

// What has to happen before one tool call runs: nothing, the user's Allow, or nothing at all
// because the call is refused.
struct AgentToolCallCheck {
    enum class Outcome { runs, asks, refused };

    // The title of a card that asks about a command line: the shell's own, and what a command
    // handed to the desktop.
    static inline const QString commandTitle = QStringLiteral("Confirm command");

    Outcome outcome = Outcome::runs;
    // asks: what the card asks the user to confirm ("Confirm command").
    QString title;
    // asks: what the user allows or denies, as the model wrote it.
    QString shown;
    // asks: the one-sentence warning shown with it; refused: the error the model gets instead of a
    // result.
    QString text;

    static AgentToolCallCheck runs() { return {}; }
    static AgentToolCallCheck asks(QString title, QString shown, QString reason)
    {
        return {Outcome::asks, std::move(title), std::move(shown), std::move(reason)};
    }
    static AgentToolCallCheck refused(QString error) { return {Outcome::refused, {}, {}, std::move(error)}; }

    friend bool operator==(const AgentToolCallCheck&, const AgentToolCallCheck&) = default;
};

} // namespace kolvi
