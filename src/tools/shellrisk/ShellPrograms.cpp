#include "tools/shellrisk/ShellPrograms.h"

#include <QHash>
#include <QRegularExpression>

namespace kolvi {

namespace {

using Program = ShellPrograms::Program;
using Written = ShellPrograms::Written;
using E = ShellEffect;

Program namingOnly(Program program = {})
{
    program.readsOperands = false;
    return program;
}

// Programs that write to the file or folder their last operand names.
Program copying(Program program, QStringList valued)
{
    program.written = Written::last;
    program.targetFolder = {"-t", "--target-directory"};
    program.grammar.valued = valued + QStringList{"-t", "--target-directory", "-S", "--suffix"};
    return program;
}

QHash<QString, Program> table()
{
    QHash<QString, Program> programs;
    const auto add = [&](const QStringList& names, const Program& program) {
        for (const QString& name : names)
            programs.insert(name, program);
    };

    // Programs known only to print, search or compare what they are given.
    add({"cat",     "head",     "tail",     "less",    "more",     "grep",      "egrep",     "fgrep",     "zgrep",
         "rg",      "ag",       "ack",      "diff",    "diff3",    "sdiff",     "cmp",       "comm",      "wc",
         "cut",     "tr",       "paste",    "join",    "column",   "fold",      "fmt",       "nl",        "od",
         "xxd",     "hexdump",  "base64",   "base32",  "sha1sum",  "sha224sum", "sha256sum", "sha384sum", "sha512sum",
         "md5sum",  "cksum",    "b2sum",    "jq",      "yq",       "date",      "sleep",     "true",      "false",
         "yes",     "which",    "type",     "whereis", "whatis",   "apropos",   "pwd",       "whoami",    "id",
         "uname",   "hostname", "printenv", "tput",    "seq",      "expr",      "numfmt",    "tac",       "rev",
         "strings", "nproc",    "free",     "df",      "uptime",   "ps",        "pgrep",     "lsblk",     "blkid",
         "lsof",    "tree",     "zcat",     "getent",  "locale",   "groups",    "who",       "w",         "colordiff",
         "wdiff",   "look",     "pr",       "expand",  "unexpand", "csplit",    "split",     "shift",     "set",
         "unset",   "exit",     "return",   "read",    "wait",     "jobs",      "let",       "getopts",   "umask",
         "ulimit",  "break",    "continue", "pushd",   "popd",     "dirs",      "help",      "history",   "times",
         "caller",  "compgen",  "complete", "disown",  "fg",       "bg",        ":"},
        {});
    // Read by readers of their own.
    add({"eval",     "source", ".",     "trap",   "mapfile", "readarray", "enable",
         "hash",     "shopt",  "alias", "export", "declare", "typeset",   "local",
         "readonly", "git",    "sed",   "awk",    "gawk",    "mawk",      "nawk"},
        {});
    // A listing's names are printed; what its actions read is judged with them.
    add({"find"}, namingOnly());
    add({"ls", "stat", "mkdir", "test", "[", "cd", "du", "touch", "file", "echo", "printf", "realpath", "readlink",
         "basename", "dirname"},
        namingOnly());

    add({"rm", "unlink"}, namingOnly({.effect = E::deletes}));
    add({"rmdir"}, namingOnly({.effect = E::removesFolder}));
    add({"su", "sudoedit"}, {.effect = E::administrator});
    add({"dd"}, {.effect = E::disk, .writtenReplaces = E::erases, .writtenKey = "of="});
    add({"mkfs"}, {.effect = E::disk, .variants = true});
    add({"mke2fs", "wipefs", "blkdiscard", "shred", "diskutil"}, {.effect = E::disk});
    add({"fdisk", "gdisk", "parted"}, {.effect = E::disk, .harmlessWith = {"-l", "--list"}});
    add({"sfdisk"}, {.effect = E::disk, .harmlessWith = {"-l", "--list", "-d", "--dump", "-J", "--json"}});
    add({"sgdisk"}, {.effect = E::disk});
    add({"cryptsetup"},
        {.grammar = {.valued = {"--type", "-c", "--cipher", "-s", "--key-size", "-h", "--hash", "-d", "--key-file",
                                "-S", "--key-slot", "--header"}},
         .operands = {{{"luksFormat", "erase", "luksErase", "reencrypt", "luksKillSlot"}, E::disk}}});
    add({"badblocks"},
        {.grammar = {.valued = {"-b", "-c", "-e", "-d", "-i", "-o", "-p", "-t"}}, .options = {{{"-w"}, E::disk}}});
    add({"setfacl"},
        {.grammar = {.valued = {"-m", "-M", "-x", "-X", "--modify", "--modify-file", "--remove", "--remove-file",
                                "--set", "--set-file"}},
         .options = {{{"-R", "--recursive"}, E::permissions}},
         .overEveryFile = E::permissions});
    add({"chacl"}, {.options = {{{"-r"}, E::permissions}}, .overEveryFile = E::permissions});
    add({"uniq"},
        {.grammar = {.valued = {"-f", "--skip-fields", "-s", "--skip-chars", "-w", "--check-chars"}},
         .written = Written::second,
         .writtenReplaces = E::erases});
    add({"shuf"},
        {.grammar = {.valued = {"-o", "--output", "-n", "--head-count", "-i", "--input-range", "--random-source"}},
         .outputs = {"-o", "--output"},
         .outputReplaces = E::erases});
    add({"mkntfs", "mkswap", "mkdosfs", "mkexfatfs", "cfdisk", "cgdisk", "zerofree"}, {.effect = E::disk});
    add({"truncate"}, {.effect = E::erases});
    add({"fallocate"},
        {.grammar = {.valued = {"-o", "-l", "--offset", "--length"}},
         .options = {{{"-p", "--punch-hole", "-c", "--collapse-range", "-z", "--zero-range"}, E::erases}}});

    const Program modes{
        .options = {{{"-R", "--recursive"}, E::permissions}}, .overEveryFile = E::permissions, .readsOperands = false};
    add({"chown", "chgrp"}, modes);
    Program chmod = modes;
    chmod.grammar.valued = {"--reference"};
    chmod.lockingMode = E::locksOut;
    add({"chmod"}, chmod);

    add({"cp"}, copying({.nullOperand = E::erases, .nullSourceOnly = true}, {}));
    add({"mv"}, copying({.nullOperand = E::deletes}, {}));
    add({"ln"}, copying({.writtenReplaces = E::erases, .replacesOnlyWith = {"-f", "--force"}}, {}));
    add({"install"},
        copying({.harmlessWith = {"-d", "--directory"}, .writtenReplaces = E::erases},
                {"-m", "--mode", "-o", "--owner", "-g", "--group"}));
    add({"scp"}, copying({}, {"-P", "-i", "-o", "-F", "-c", "-l", "-J", "-S", "-D", "-X"}));
    add({"rsync"},
        copying({.options = {{{"--del*", "--remove-source-files"}, E::deletes}}},
                {"-e",
                 "--rsh",
                 "-f",
                 "--filter",
                 "--exclude",
                 "--include",
                 "--exclude-from",
                 "--include-from",
                 "--files-from",
                 "-T",
                 "--temp-dir",
                 "--partial-dir",
                 "--log-file",
                 "-B",
                 "--block-size",
                 "--port",
                 "--password-file",
                 "--bwlimit",
                 "--backup-dir",
                 "--chmod",
                 "--chown",
                 "--timeout",
                 "--compare-dest",
                 "--copy-dest",
                 "--link-dest",
                 "-M",
                 "--remote-option",
                 "--max-size",
                 "--min-size",
                 "--rsync-path",
                 "--out-format",
                 "--info",
                 "--debug"}));
    add({"tar"},
        {.grammar = {.valued = {"-f",        "--file",
                                "-C",        "--directory",
                                "-T",        "--files-from",
                                "-X",        "--exclude-from",
                                "-I",        "--use-compress-program",
                                "-F",        "--info-script",
                                "-b",        "--blocking-factor",
                                "-g",        "--listed-incremental",
                                "-K",        "-L",
                                "-N",        "-V",
                                "--exclude", "--to-command"},
                     .dashlessFirst = true},
         .options = {{{"--remove-files"}, E::deletes}},
         .unpacksWith = {"-x", "--extract", "--get"}});
    add({"unzip"}, {.harmlessWith = {"-l", "-t", "-v", "-p", "-Z"}, .unpacks = true});
    add({"cpio", "bsdcpio"}, {.unpacksWith = {"-i", "--extract"}});
    add({"zip"}, {.options = {{{"-m", "--move"}, E::deletes}}});
    add({"tee", "sponge"},
        {.written = Written::all, .writtenReplaces = E::erases, .replacesNotWith = {"-a", "--append"}});
    add({"sort"},
        {.grammar = {.valued = {"-k", "--key", "-t", "--field-separator", "-S", "--buffer-size", "-T",
                                "--temporary-directory", "-o", "--output", "--compress-program", "--files0-from",
                                "--parallel", "--batch-size", "--random-source"}},
         .outputs = {"-o", "--output"},
         .outputReplaces = E::erases});
    add({"wget"},
        {.grammar = {.valued = {"-O",          "--output-document",
                                "-o",          "--output-file",
                                "-a",          "--append-output",
                                "-P",          "--directory-prefix",
                                "-t",          "--tries",
                                "-T",          "--timeout",
                                "-U",          "--user-agent",
                                "-e",          "--execute",
                                "-i",          "--input-file",
                                "-w",          "--wait",
                                "-Q",          "--quota",
                                "-l",          "--level",
                                "--header",    "--user",
                                "--password",  "--post-data",
                                "--post-file", "--referer"}},
         .outputs = {"-O", "--output-document"},
         .outputReplaces = E::erases,
         .savesUrls = true});
    add({"curl"},
        {.grammar = {.valued = {"-o",
                                "--output",
                                "-d",
                                "--data",
                                "--data-raw",
                                "--data-binary",
                                "--data-urlencode",
                                "-H",
                                "--header",
                                "-u",
                                "--user",
                                "-X",
                                "--request",
                                "-A",
                                "--user-agent",
                                "-e",
                                "--referer",
                                "-F",
                                "--form",
                                "-b",
                                "--cookie",
                                "-c",
                                "--cookie-jar",
                                "-K",
                                "--config",
                                "-m",
                                "--max-time",
                                "--connect-timeout",
                                "-x",
                                "--proxy",
                                "-w",
                                "--write-out",
                                "-T",
                                "--upload-file",
                                "-r",
                                "--range",
                                "-C",
                                "--continue-at",
                                "--retry",
                                "-E",
                                "--cert",
                                "--key",
                                "--cacert",
                                "--url",
                                "-D",
                                "--dump-header",
                                "--output-dir",
                                "-z",
                                "--time-cond",
                                "--limit-rate",
                                "--resolve",
                                "--json"}},
         .outputs = {"-o", "--output", "-c", "--cookie-jar", "-D", "--dump-header"},
         .savesUrlsWith = {"-O", "--remote-name", "--remote-name-all"}});

    add({"secret-tool", "kwallet-query", "kwalletcli", "gopass"}, {.effect = E::secrets});
    add({"pass"}, {.operands = {{{"*"}, E::secrets}}});
    add({"gdbus", "dbus-send", "busctl", "qdbus", "qdbus6", "dbus"},
        {.words = {{{"org.freedesktop.secrets", "org.freedesktop.Secret", "org/freedesktop/secrets", "kwalletd"},
                    E::secrets}}});
    add({"gpg"},
        {.grammar = {.valued = {"-o", "--output", "-r", "--recipient", "-u", "--local-user", "--homedir"}},
         .options = {{{"-d", "--decrypt", "--export-secret-keys", "--export-secret-subkeys"}, E::secrets}}});

    // Processes, sessions and the machine itself stopped.
    add({"kill"}, {.options = {{{"-u", "--user"}, E::endsSession}}, .words = {{{"-1"}, E::endsSession, true}}});
    add({"killall", "pkill"},
        {.grammar = {.valued = {"-u", "--user", "-U", "--uid", "--euid", "-s", "--signal", "-o", "--older-than", "-y",
                                "--younger-than", "-g", "-G", "--group", "-P", "--parent", "-t", "--terminal"}},
         .options = {{{"-u", "--user", "-U", "--uid", "--euid"}, E::endsSession}}});
    add({"killall5", "poweroff", "reboot", "halt"}, {.effect = E::endsSession});
    add({"shutdown"}, {.effect = E::endsSession, .harmlessWith = {"-c", "--show"}});
    add({"telinit", "init"}, {.operands = {{{"0", "1", "6", "s", "S"}, E::endsSession}}});
    add({"loginctl"},
        {.grammar = {.valued = {"-H", "--host", "-M", "--machine", "-p", "--property", "-s", "--signal", "--kill-whom",
                                "-n", "--lines", "-o", "--output"}},
         .operands = {{{"terminate-*", "kill-session", "kill-user"}, E::endsSession}}});
    add({"systemctl"},
        {.grammar = {.valued = {"-t",
                                "--type",
                                "-p",
                                "--property",
                                "-H",
                                "--host",
                                "-M",
                                "--machine",
                                "-s",
                                "--signal",
                                "--state",
                                "--job-mode",
                                "-n",
                                "--lines",
                                "-o",
                                "--output",
                                "--root",
                                "--kill-whom",
                                "--what",
                                "--timestamp",
                                "--boot-loader-entry",
                                "--boot-loader-menu",
                                "--when"}},
         .operands = {{{"poweroff", "reboot", "halt", "kexec", "soft-reboot", "rescue", "emergency"}, E::endsSession}},
         .words = {
             {{"poweroff.target", "reboot.target", "halt.target", "kexec.target", "rescue.target", "emergency.target"},
              E::endsSession}}});

    // Programs that run commands given among their words.
    add({"sqlite3"},
        {.words = {{{".load", ".read", ".once", ".excel"}, E::unreadable}}, .shellPrefixes = {".shell", ".system"}});
    add({"m4"}, {.words = {{{"syscmd"}, E::unreadable}}});
    add({"cmake"},
        {.grammar = {.valued = {"-E", "-S", "-B", "-G", "-D", "-U", "-C", "-T", "-A", "-P", "-t", "-j", "--build",
                                "--install", "--target", "--parallel", "--config", "--preset"}},
         .options = {{{"-E"}, E::deletes, {"rm", "remove"}},
                     {{"-E"}, E::removesFolder, {"remove_directory"}},
                     {{"-E"}, E::unreadable, {"env", "chdir", "time"}}}});

    // git's subcommands, by "git" and their name.
    add({"git clean"},
        {.harmlessWith = {"-n", "--dry-run"},
         .grammar = {.valued = {"-e", "--exclude"}},
         .options = {{{"-f", "--force"}, E::deletes}}});
    add({"git rebase"}, {.grammar = {.valued = {"-x", "--exec"}}, .code = {"-x", "--exec"}});
    add({"git difftool"}, {.grammar = {.valued = {"-x", "--extcmd"}}, .code = {"-x", "--extcmd"}});
    add({"git filter-branch"}, {.effect = E::unreadable});
    add({"git push"},
        {.grammar = {.valued = {"--repo", "-o", "--push-option", "--receive-pack", "--exec"}},
         .options = {{{"-f", "--force", "--force-with-lease", "-d", "--delete", "--mirror", "--prune"},
                      E::discardsWork}},
         .operands = {{{"+*", ":*"}, E::discardsWork, ShellPrograms::anyOperand}}});
    add({"git reset"}, {.options = {{{"--hard"}, E::discardsWork}}});
    add({"git checkout"},
        {.options = {{{"-f", "--force"}, E::discardsWork}}, .words = {{{"--", "."}, E::discardsWork, true}}});
    add({"git restore"},
        {.effect = E::discardsWork, .harmlessWith = {"-S", "--staged"}, .harmfulWith = {"-W", "--worktree"}});
    add({"git switch"}, {.options = {{{"-f", "--force", "--discard-changes"}, E::discardsWork}}});
    add({"git stash"}, {.operands = {{{"clear", "drop"}, E::discardsWork}}});
    return programs;
}

} // namespace

const ShellPrograms::Program* ShellPrograms::find(const QString& name)
{
    static const QHash<QString, Program> programs = table();
    for (const QString& candidate : plainerNames(name)) {
        const auto found = programs.constFind(candidate);
        if (found != programs.cend())
            return &*found;
    }
    const auto family = programs.constFind(name.section(u'.', 0, 0));
    return family != programs.cend() && family->variants ? &*family : nullptr;
}

QStringList ShellPrograms::plainerNames(const QString& name)
{
    static const QRegularExpression version(QStringLiteral("^(.*[A-Za-z])[-_]?[0-9]+(\\.[0-9]+)*$"));
    QStringList names{name};
    const auto add = [&](const QString& plainer) {
        if (!plainer.isEmpty() && !names.contains(plainer))
            names.append(plainer);
    };
    add(name.toLower());
    // Most names end in a letter: the expression is for the few that don't.
    if (name.isEmpty() || !name.back().isDigit())
        return names;
    const QRegularExpressionMatch versioned = version.match(name);
    if (versioned.hasMatch())
        add(versioned.captured(1));
    return names;
}

} // namespace kolvi
