#include "tools/shellrisk/ShellBusServices.h"

#include <QStringList>

#include <algorithm>

namespace kolvi {

namespace {

struct Rule {
    QStringList services; // a word holding one of these names the service, or an object of it
    QStringList methods; // a word that is one of these, or ends in ".METHOD"; none: every call
    ShellEffect effect;
};

const QList<Rule>& rules()
{
    static const QList<Rule> rules{
        // Keyrings hand out the passwords they keep to any call of the session.
        {{"org.freedesktop.secrets", "org.freedesktop.Secret", "org/freedesktop/secrets", "kwalletd"},
         {},
         ShellEffect::secrets},
        {{"org.freedesktop.NetworkManager"}, {"GetSecrets"}, ShellEffect::secrets},
        // The machine or the session ended: login1's manager, its sessions and users, and the desktops'
        // session managers.
        {{"org.freedesktop.login1", "org.freedesktop.systemd1"},
         {"PowerOff", "Reboot", "Halt", "KExec", "SoftReboot", "TerminateSession", "TerminateUser", "TerminateSeat",
          "KillSession", "KillUser", "Terminate", "Kill", "Exit"},
         ShellEffect::endsSession},
        {{"org.gnome.SessionManager", "org.xfce.SessionManager", "org.mate.SessionManager",
          "org.cinnamon.SessionManager"},
         {"Logout", "Shutdown", "Reboot", "Restart", "PowerOff"},
         ShellEffect::endsSession},
        {{"org.kde.ksmserver", "org.kde.Shutdown", "org.kde.KSMServer"},
         {"logout", "logoutAndShutdown", "logoutAndReboot"},
         ShellEffect::endsSession},
        // A removable drive is formatted or partitioned by the user of the session, without an administrator.
        {{"org.freedesktop.UDisks2"},
         {"Format", "Delete", "Resize", "CreatePartition", "CreatePartitionAndFormat", "SetType", "PowerOff"},
         ShellEffect::disk},
    };
    return rules;
}

bool callsMethod(const QString& word, const QStringList& methods)
{
    return std::any_of(methods.begin(), methods.end(), [&](const QString& method) {
        return word == method || (word.endsWith(method) && word.at(word.size() - method.size() - 1) == u'.');
    });
}

} // namespace

QList<ShellEffect> ShellBusServices::effects(std::span<const SimpleShellCommand::Word> words)
{
    QList<ShellEffect> found;
    for (const Rule& rule : rules()) {
        const bool reached = std::any_of(words.begin(), words.end(), [&](const SimpleShellCommand::Word& word) {
            return std::any_of(rule.services.begin(), rule.services.end(),
                               [&](const QString& service) { return word.text.contains(service); });
        });
        const bool called = rule.methods.isEmpty()
            || std::any_of(words.begin(), words.end(),
                           [&](const SimpleShellCommand::Word& word) { return callsMethod(word.text, rule.methods); });
        if (reached && called)
            found.append(rule.effect);
    }
    return found;
}

} // namespace kolvi
