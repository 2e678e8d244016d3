#include "tools/shellrisk/ShellProcessPicks.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace kolvi {

namespace {

using Word = ShellArguments::Word;

// The programs the session itself is made of: its display server, desktop shell, window manager or
// session manager, its bus and its service manager. Ending one ends the session.
const QStringList& sessionPrograms()
{
    static const QStringList session{
        "Xorg",          "Xwayland",     "X",           "Xvfb",         "xinit",         "gnome-shell",
        "gnome-session", "plasmashell",  "kwin_x11",    "kwin_wayland", "ksmserver",     "startplasma-x11",
        "xfce4-session", "xfwm4",        "mutter",      "cinnamon",     "mate-session",  "marco",
        "lxsession",     "lxqt-session", "openbox",     "i3",           "sway",          "Hyprland",
        "weston",        "systemd",      "dbus-daemon", "dbus-broker",  "gdm-x-session", "gdm-wayland-session"};
    return session;
}

bool isPlainName(const QString& pattern)
{
    return !pattern.isEmpty() && std::all_of(pattern.begin(), pattern.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_');
    });
}

// What is left of the patterns a line may have compiled: each costs a compilation of its own, so a
// line of more patterns than anyone writes is taken as picking what they may, rather than read slowly.
struct PatternBudget {
    qsizetype patterns = 256;
    qsizetype characters = 16384;
    bool take(const QString& pattern)
    {
        characters -= pattern.size();
        return --patterns >= 0 && characters >= 0;
    }
};

// A pattern of programs' names that picks them all (every name matches it) or one the session is
// made of. Most patterns are plain names, found in a name as they stand; a pattern met before is
// answered as before.
bool picksEveryOrTheSession(const Word& pattern, QHash<QString, bool>& answered, PatternBudget& budget)
{
    if (pattern.expands)
        return false;
    const QStringList& session = sessionPrograms();
    if (isPlainName(pattern.text))
        return std::any_of(session.begin(), session.end(),
                           [&](const QString& name) { return name.contains(pattern.text); });
    if (const auto found = answered.constFind(pattern.text); found != answered.cend())
        return *found;
    if (!budget.take(pattern.text))
        return true;
    const QRegularExpression expression(pattern.text);
    const auto matches = [&](const QString& name) { return expression.match(name).hasMatch(); };
    static const QStringList names{"a", "Z", "0", "_", "x-y"};
    const bool picks = expression.isValid()
        && (std::all_of(names.begin(), names.end(), matches) || std::any_of(session.begin(), session.end(), matches));
    answered.insert(pattern.text, picks);
    return picks;
}

bool isLetters(const QString& word)
{
    return !word.isEmpty()
        && std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
}

} // namespace

bool ShellProcessPicks::picksEveryProgram(const ShellPrograms::Program& program, const ShellArguments& parsed)
{
    static const QStringList selections{"-u",       "--euid", "-U",        "--uid", "--user",   "-G", "--group",   "-g",
                                        "--pgroup", "-s",     "--session", "-P",    "--parent", "-t", "--terminal"};
    const ShellArguments::Words& patterns = parsed.operands();
    if (patterns.isEmpty())
        return parsed.has(selections);
    // Names, not patterns, but with the options that make them patterns (killall -r).
    if (!program.patternsWith.isEmpty() && !parsed.has(program.patternsWith))
        return std::any_of(patterns.begin(), patterns.end(),
                           [](const Word& name) { return sessionPrograms().contains(name.text); });
    QHash<QString, bool> answered;
    PatternBudget budget;
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const Word& pattern) { return picksEveryOrTheSession(pattern, answered, budget); });
}

bool ShellProcessPicks::listsEveryProgram(const ShellArguments& parsed)
{
    static const QStringList every{"-e",      "-A", "-a",     "-d",     "-N",   "--deselect", "-x",
                                   "-u",      "-U", "--user", "--User", "-g",   "-G",         "--group",
                                   "--Group", "-s", "--sid",  "-t",     "--tty"};
    static const QStringList named{"-C", "-p", "--pid", "-q", "--quick-pid", "--ppid"};
    static const QRegularExpression numbers(QStringLiteral("^[0-9][0-9,]*$"));
    bool lists = parsed.has(every);
    bool names = parsed.has(named);
    const ShellArguments::Words& operands = parsed.operands();
    // BSD's options come without a dash, as the first word; the other words are numbers of programs.
    for (qsizetype k = 0; k < operands.size(); ++k) {
        const QString& word = operands[k].text;
        if (k == 0 && isLetters(word)) {
            lists = lists || word.contains(u'a') || word.contains(u'x') || word.contains(u'U');
            names = names || word.contains(u'p') || word.contains(u'q');
        } else if (numbers.match(word).hasMatch()) {
            names = true;
        }
    }
    return lists && !names;
}

} // namespace kolvi
