/*
 * Looks up, by program name, how to find the command that a wrapping program runs. find builds the
 * table on its first call and afterwards only reads it, trying each name
 * ShellPrograms::plainerNames gives until one has a row. The rows are put together by small
 * helpers and a few shared grammars, and whatever a row leaves out keeps its default, so "{}"
 * means that the words after the options are the command. An option whose value is a command line
 * has to be in two lists: in valued, so that its value isn't taken for an operand, and in lines,
 * so that the value is read as a command.
 */
#include "tools/shellrisk/ShellWrappers.h"

#include "tools/shellrisk/ShellPrograms.h"

#include <QHash>

namespace kolvi {

namespace {

using Grammar = ShellWrappers::Grammar;
using Runs = ShellWrappers::Runs;

// Each letter is a short option of its own and long names come without their dashes: "gG" stands
// for -g and -G. Lists written out in a row, such as {"--to-command"}, carry the dashes
// themselves.
QStringList spelled(const QString& letters, const QStringList& longNames = {})
{
    return ShellArguments::spelled(letters, longNames);
}

// Options that take a value, before the command or its own operands.
ShellArguments::Grammar valued(const QString& letters, const QStringList& longNames = {}, int operands = 0)
{
    // A missing option shifts the command. In "timeout -s KILL 5 make", -s takes KILL, 5 is the
    // one operand and make is the command; were s not listed, KILL would be the operand and 5 the
    // command. An option that takes no value must stay out for the same reason, as it would
    // swallow the next word. The rows that pass -1 are all Runs::optionsOnly, with no command
    // among their operands.
    return {.valued = spelled(letters, longNames), .lastOperand = operands};
}

// Works on its own copy, so a row can be wrapped where it is written and a shared constant such as
// su stays unmarked.
Grammar administrator(Grammar grammar)
{
    grammar.administrator = true;
    return grammar;
}

// The two sets of letters differ in how much they take. After a command letter all remaining words
// are the command: "xterm -T log -e top -d 5" gives log to -T and runs top -d 5. A line letter
// takes one word that is itself a shell line, as in gnome-terminal -e "top -d 5", and so goes into
// both valued and lines. A letter placed in the wrong set would cut the command short or split it
// wrongly.
Grammar terminal(const QString& commandLetters, const QString& lineLetters = {})
{
    // "--" and "--command" are accepted for every terminal built here, so a row with no command
    // letters, such as lxterminal, still has "--" before a command.
    return {.runs = Runs::optionsOnly,
            .options = {.valued =
                            spelled(QStringLiteral("tTgcn") + lineLetters,
                                    {"title", "geometry", "class", "name", "working-directory", "profile", "command"}),
                        .last = spelled(commandLetters) + QStringList{"--"}},
            .lines = spelled(lineLetters, {"command"})};
}

// A name listed twice keeps its later row, because the hash inserts the pairs in order. Fields
// inside a row must follow the order of their declaration, as designated initializers require.
// runsNothingWith is for uses that start nothing: "taskset -p 42" acts on a process already there,
// and "command -v ls" only looks a name up. With Runs::line the words left are joined first: in
// "ssh host ls -l" the host is the one operand and "ls -l" the line.
QHash<QString, Grammar> table()
{
    // The operands of su name a user, not a command, so only these options give something to run:
    // in su bob -c "ls -l", bob is skipped and "ls -l" is read as a line. runuser has its own row
    // because "runuser -u bob ls" does run its operands.
    const Grammar su{.runs = Runs::optionsOnly,
                     .options = {.valued = spelled("gGswc",
                                                   {"group", "supp-group", "shell", "whitelist-environment", "command",
                                                    "session-command"})},
                     .lines = spelled("c", {"command", "session-command"})};
    // Enough for batch and screen, which have no options listed. at, crontab and tmux write the
    // same kind with options of their own, since "crontab -l" runs nothing and tmux matters only
    // under some subcommands.
    const Grammar unseen{.runs = Runs::unseen};
    // For the names that are themselves an architecture: "linux32 make" runs make, and "linux32"
    // alone runs a shell. setarch has a separate row because its architecture is an operand before
    // the command.
    const Grammar architecture{.shellWithoutCommand = true};
    // The one operand before the command is the image. In "docker run -v /a:/b alpine ls", -v
    // takes /a:/b, alpine is the image and ls the command; were v not listed, /a:/b would pass for
    // the image and alpine for the command. Flags without a value, such as --rm, are left out so
    // that they don't swallow the image.
    const Grammar container{
        .runs = Runs::container,
        .options = valued(
            "acehlmpuvw",
            {"add-host",  "annotation",   "attach",     "blkio-weight", "cap-add",      "cap-drop",     "cgroup-parent",
             "cgroupns",  "cidfile",      "cpu-period", "cpu-quota",    "cpu-shares",   "cpus",         "cpuset-cpus",
             "device",    "dns",          "entrypoint", "env",          "env-file",     "expose",       "gpus",
             "group-add", "health-cmd",   "hostname",   "ip",           "ipc",          "label",        "label-file",
             "link",      "log-driver",   "log-opt",    "mac-address",  "memory",       "mount",        "name",
             "network",   "net",          "pid",        "platform",     "publish",      "pull",         "restart",
             "runtime",   "security-opt", "shm-size",   "stop-signal",  "stop-timeout", "storage-opt",  "tmpfs",
             "ulimit",    "user",         "userns",     "uts",          "volume",       "volumes-from", "workdir"},
            1),
        .subcommands = {"run", "create"}};
    // The operands are files and hosts, never a command. Only -S starts a program: in "scp -S ./x
    // a host:b" the value ./x is read as a line.
    const Grammar copy{.runs = Runs::optionsOnly, .options = valued("PiocFlJDXBS", {}, -1), .lines = {"-S"}};
    // Without the subcommand nothing is run: "poetry run pytest -q" gives pytest -q, while "poetry
    // install" gives no command.
    const Grammar run{.subcommands = {"run"}};
    // A row that writes its options as a brace list replaces the whole default of that field,
    // including lastOperand = 0, which is why xargs and bwrap set it again. The special lists keep
    // the command in place: attachedValue is for xargs -i, whose value is never the next word, so
    // "xargs -i rm {}" still runs rm; pairs is for options with two values, so "bwrap --bind /a /b
    // ls" runs ls; wholeWords keeps zip's -TT from being read as -T twice.
    return {
        {"env", {.options = valued("uCS", {"unset", "chdir", "split-string"})}},
        {"nohup", {}},
        {"setsid", {}},
        {"nice", {.options = valued("n", {"adjustment"})}},
        {"ionice",
         {.options = valued("cnpPu", {"class", "classdata", "pid", "pgid", "uid"}), .runsNothingWith = spelled("pPu")}},
        {"chrt",
         {.options = valued("TPD", {"sched-runtime", "sched-period", "sched-deadline"}, 1),
          .runsNothingWith = spelled("p", {"pid"})}},
        {"taskset", {.options = valued({}, {}, 1), .runsNothingWith = spelled("p", {"pid"})}},
        {"prlimit", {.options = valued("p", {"pid", "output"}), .runsNothingWith = spelled("p", {"pid"})}},
        {"exec", {.options = valued("a")}},
        {"command", {.runsNothingWith = spelled("vV")}},
        {"builtin", {}},
        {"timeout", {.options = valued("sk", {"signal", "kill-after"}, 1)}},
        {"stdbuf", {.options = valued("ioe", {"input", "output", "error"})}},
        {"xargs",
         {.options = {.valued =
                          spelled("adEILnPs",
                                  {"arg-file", "delimiter", "max-args", "max-procs", "max-chars", "process-slot-var"}),
                      .attachedValue = {"-i", "--replace", "-e", "--eof", "-l", "--max-lines"},
                      .lastOperand = 0}}},
        {"time", {.options = valued("fo", {"format", "output"})}},
        {"busybox", {}},
        {"toybox", {}},
        {"setarch", {.options = valued({}, {}, 1), .shellWithoutCommand = true}},
        {"linux32", architecture},
        {"linux64", architecture},
        {"i386", architecture},
        {"x86_64", architecture},
        {"uname26", architecture},
        {"cpulimit",
         {.options = valued("lpePc", {"limit", "pid", "exe", "path", "cpu"}),
          .runsNothingWith = spelled("peP", {"pid", "exe", "path"})}},
        // With -s its first word is a shell command line.
        {"entr", {.options = valued("s"), .lines = {"-s"}}},
        {"bwrap",
         {.options = {.valued = spelled({}, {"unsetenv",   "chdir",
                                             "dev",        "proc",
                                             "tmpfs",      "dir",
                                             "mqueue",     "remount-ro",
                                             "uid",        "gid",
                                             "hostname",   "args",
                                             "info-fd",    "json-status-fd",
                                             "seccomp",    "add-seccomp-fd",
                                             "block-fd",   "userns-block-fd",
                                             "sync-fd",    "lock-file",
                                             "userns",     "userns2",
                                             "pidns",      "exec-label",
                                             "file-label", "cap-add",
                                             "cap-drop",   "perms",
                                             "size",       "argv0"}),
                      .pairs =
                          spelled({},
                                  {"bind", "bind-try", "ro-bind", "ro-bind-try", "dev-bind", "dev-bind-try", "symlink",
                                   "setenv", "file", "bind-data", "ro-bind-data", "chmod", "overlay-src"}),
                      .lastOperand = 0}}},
        {"npx",
         {.options = valued("pc", {"package", "cache", "prefix", "workspace", "call"}),
          .lines = spelled("c", {"call"})}},
        {"npm",
         {.options = valued("pwc", {"package", "prefix", "workspace", "call"}),
          .lines = spelled("c", {"call"}),
          .subcommands = {"exec", "x"}}},
        {"docker", container},
        {"podman", container},
        {"nerdctl", container},
        {"scp", copy},
        {"sftp", copy},
        {"flock",
         {.options = valued("wEc", {"timeout", "conflict-exit-code", "command"}, 1),
          .lines = spelled("c", {"command"})}},
        {"watch", {.runs = Runs::line, .options = valued("nq", {"interval", "equexit"})}},
        {"strace",
         {.options = valued("abeEIoOpPsSuUX", {"output", "user", "attach", "trace", "signal", "env"}),
          .runsNothingWith = spelled("p", {"attach"})}},
        {"ltrace", {.options = valued("aAeFlnopsuwx", {"output", "library"}), .runsNothingWith = {"-p"}}},
        {"valgrind", {}},
        {"catchsegv", {}},
        {"eatmydata", {}},
        {"fakeroot", {.options = valued("lsib", {"lib", "faked"})}},
        {"fakechroot", {.options = valued("lsbce", {"lib", "config-dir", "environment", "bindir"})}},
        {"unshare", {.options = valued("SGRw", {"setuid", "setgid", "root", "wd", "map-user", "map-group"})}},
        {"nsenter", {.options = valued("tSGrwe", {"target", "setuid", "setgid", "root", "wd", "env"})}},
        {"setpriv",
         {.options = valued({},
                            {"reuid", "regid", "groups", "inh-caps", "ambient-caps", "bounding-set", "securebits",
                             "pdeathsig", "selinux-label", "apparmor-profile"})}},
        {"systemd-run",
         {.options = valued("upEMHd",
                            {"unit",
                             "property",
                             "description",
                             "slice",
                             "setenv",
                             "uid",
                             "gid",
                             "nice",
                             "working-directory",
                             "machine",
                             "host",
                             "on-active",
                             "on-boot",
                             "on-startup",
                             "on-unit-active",
                             "on-unit-inactive",
                             "on-calendar",
                             "timer-property",
                             "path-property",
                             "socket-property",
                             "service-type"})}},
        {"systemd-inhibit", {.options = valued({}, {"what", "who", "why", "mode"})}},
        {"systemd-cat", {.options = valued("tp", {"identifier", "priority", "stderr-priority", "level-prefix"})}},
        {"dbus-run-session", {.options = valued({}, {"config-file", "dbus-daemon"})}},
        {"dbus-launch", {}},
        {"xvfb-run",
         {.options =
              valued("nsfepw", {"server-num", "server-args", "auth-file", "error-file", "xauth-protocol", "wait"})}},
        {"ssh-agent", {.options = valued("aEPt")}},
        {"cgexec", {.options = valued("g")}},
        {"numactl",
         {.options = valued("NmCiPp", {"cpunodebind", "membind", "physcpubind", "interleave", "preferred"})}},
        {"firejail", {}},
        {"unbuffer", {}},
        {"rlwrap", {.options = valued("abCDefFgHilmOopPqsSwz")}},
        {"ifne", {}},
        {"chronic", {}},
        {"nocache", {}},
        {"torsocks", {.options = valued("uapP")}},
        {"proxychains", {.options = valued("f")}},
        {"proxychains4", {.options = valued("f")}},
        {"sshpass", {.options = valued("fdpP")}},
        {"flatpak-spawn", {}},
        {"distrobox-enter", {.options = valued("n", {"name"})}},
        {"toolbox", {.options = valued("cr", {"container", "release", "distro"}), .subcommands = {"run"}}},
        {"uv", run},
        {"poetry", run},
        {"pipenv", run},
        {"conda", run},
        {"bundle", {.subcommands = {"exec"}}},
        {"gdb", {.runs = Runs::optionsOnly, .options = {.last = {"--args"}}}},
        {"sudo",
         administrator({.options = valued("ugCDhprtTUR",
                                          {"user", "group", "close-from", "chdir", "host", "prompt", "role", "type",
                                           "command-timeout", "other-user", "chroot"}),
                        .runsNothingWith = spelled("lvVkK", {"list", "validate", "version"})})},
        {"doas", administrator({.options = valued("uC")})},
        {"pkexec", administrator({.options = valued({}, {"user"})})},
        {"run0",
         administrator({.options = valued("ugD",
                                          {"user", "group", "chdir", "setenv", "unit", "property", "description",
                                           "slice", "nice", "machine"})})},
        {"chroot", administrator({.options = valued({}, {"userspec", "groups"}, 1)})},
        {"su", administrator(su)},
        {"runuser",
         administrator({.options = valued("gGsuwc", {"group", "supp-group", "shell", "user", "command"}),
                        .lines = spelled("c", {"command"})})},
        {"sg", {.runs = Runs::line, .options = valued("c", {}, 1), .lines = {"-c"}}},
        {"ssh", {.runs = Runs::line, .options = valued("BbcDEeFIiJLlmOoPpQRSWw", {}, 1), .runsNothingWith = {"-N"}}},
        {"parallel",
         {.runs = Runs::line,
          .options = valued("adEIjnNPSC",
                            {"arg-file", "delimiter", "jobs", "sshlogin", "colsep", "joblog", "results", "workdir",
                             "tmpdir", "env", "timeout", "retries", "halt"})}},
        {"script",
         {.runs = Runs::optionsOnly,
          .options =
              valued("EIOTBmc", {"echo", "log-in", "log-out", "log-timing", "log-io", "logging-format", "command"}, -1),
          .lines = spelled("c", {"command"})}},
        {"rsync", {.runs = Runs::optionsOnly, .options = valued("e", {"rsh"}, -1), .lines = spelled("e", {"rsh"})}},
        {"tar",
         {.runs = Runs::optionsOnly,
          .options = {.valued =
                          spelled("fbCIFgKLNTVX",
                                  {"file", "directory", "exclude", "files-from", "use-compress-program", "info-script",
                                   "new-volume-script", "rsh-command", "to-command", "checkpoint-action"}),
                      .dashlessFirst = true},
          .lines = spelled("IF", {"use-compress-program", "info-script", "new-volume-script", "rsh-command"}),
          .fedLines = {"--to-command"},
          .actions = {"--checkpoint-action"}}},
        {"zip",
         {.runs = Runs::optionsOnly,
          .options = {.valued = spelled("bntxi", {"unzip-command"}) + QStringList{"-TT"}, .wholeWords = {"-TT"}},
          .lines = {"--unzip-command", "-TT"}}},
        {"sort",
         {.runs = Runs::optionsOnly,
          .options = valued(
              "kotST", {"key", "output", "field-separator", "buffer-size", "temporary-directory", "compress-program"},
              -1),
          .lines = {"--compress-program"}}},
        {"man",
         {.runs = Runs::optionsOnly, .options = valued("CMLmSsepP", {"pager"}, -1), .lines = spelled("P", {"pager"})}},
        {"xterm", terminal("e")},
        {"uxterm", terminal("e")},
        {"x-terminal-emulator", terminal("ex")},
        {"urxvt", terminal("e")},
        {"rxvt", terminal("e")},
        {"alacritty", terminal("e")},
        {"st", terminal("e")},
        {"konsole", terminal("e")},
        {"kitty", {.options = valued("co", {"config", "override", "title", "class", "name", "directory"})}},
        {"foot", {.options = valued("coTaw", {"config", "override", "title", "app-id", "working-directory"})}},
        {"gnome-terminal", terminal("x", "e")},
        {"mate-terminal", terminal("x", "e")},
        {"xfce4-terminal", terminal("x", "e")},
        {"terminator", terminal("x", "e")},
        {"tilix", terminal("x", "e")},
        {"lxterminal", terminal({}, "e")},
        {"qterminal", terminal({}, "e")},
        {"at", {.runs = Runs::unseen, .options = valued("qfmMt"), .runsNothingWith = spelled("lcdr")}},
        {"batch", unseen},
        {"crontab", {.runs = Runs::unseen, .options = valued("u"), .runsNothingWith = {"-l"}}},
        {"screen", unseen},
        {"tmux",
         {.runs = Runs::unseen,
          .options = valued("cCfLSTt"),
          .subcommands = {"new",          "new-session", "new-window",     "neww",          "split-window",
                          "splitw",       "send-keys",   "send",           "run-shell",     "run",
                          "respawn-pane", "respawnp",    "respawn-window", "respawnw",      "if-shell",
                          "if",           "pipe-pane",   "pipep",          "display-popup", "popup",
                          "source-file",  "source"}}},
    };
}

} // namespace

// The pointer leads into the table itself, which lives as long as the program and is never
// changed, so callers may keep it but must not delete it. When several candidates have rows, the
// first one given wins.
const ShellWrappers::Grammar* ShellWrappers::find(const QString& name)
{
    static const QHash<QString, Grammar> wrappers = table();
    for (const QString& candidate : ShellPrograms::plainerNames(name)) {
        // Reading with value() instead would return a default Grammar for an absent name, which is
        // the same as the row of nohup, and every unlisted program would seem to run its
        // arguments.
        const auto found = wrappers.constFind(candidate);
        if (found != wrappers.cend())
            return &*found;
    }
    // Null differs from an empty row: it says the program runs no other command.
    return nullptr;
}

} // namespace kolvi
