/*
 * Holds the table of what shell programs can do to a user's files, secrets, drives and session,
 * with the words that bring it about and the way their options are read. Rows are filed under a
 * program's name or under the name and its subcommand ("git push"), some with a literal star as
 * the subcommand. Service tools go in first, then database clients, then the rest, and a later row
 * replaces an earlier one of the same name. The first lookup builds the table; lookups then try
 * the name as written, plainer spellings of it, and last the part before its first dot.
 */
#include "tools/shellrisk/ShellPrograms.h"

#include <QHash>
#include <QRegularExpression>

namespace kolvi {

namespace {

using Program = ShellPrograms::Program;
using Written = ShellPrograms::Written;
using Reader = ShellPrograms::Reader;
using E = ShellEffect;

// For programs whose operands are named, made or removed but not shown: a path among their words
// does not count as its content being read. The row is taken by value, so a caller can hand over
// one that already has an effect or a reader and get it back with this single field changed.
Program namingOnly(Program program = {})
{
    program.readsOperands = false;
    return program;
}

// Programs that write to the file or folder their last operand names.
Program copying(Program program, QStringList valued)
{
    // These three fields are set over whatever the caller's row held, so a copying program's own
    // value-taking options must come in through the second parameter; put into the row's grammar,
    // they would be lost. The row's other fields pass through untouched.
    program.written = Written::last;
    // With -t the folder comes first and the operands are all sources: in "mv -t backup a b" the
    // target is backup, although b is the last operand. The option is therefore named here as well
    // as among those that take a value.
    program.targetFolder = {"-t", "--target-directory"};
    program.grammar.valued = valued + QStringList{"-t", "--target-directory", "-S", "--suffix"};
    return program;
}

// The table being filled: add(NAMES, ROW) gives each name the row.
struct Rows {
    QHash<QString, Program> programs;
    // QHash::insert replaces the value of a key it already has, so the order of the calls matters.
    // "whatis" and "apropos" are added twice by table(): first with an empty row among the
    // printing programs, then with the row of the manuals, and the second is the one that stays.
    void operator()(const QStringList& names, const Program& program)
    {
        for (const QString& name : names)
            programs.insert(name, program);
    }
};

// Cloud, cluster, hosting and virtual machine tools: what they delete or destroy by a subcommand,
// and the stored secrets they hand out.
void addServiceTools(Rows& add)
{
    // The keys are put together from the tool's name, so "oc" gets the same rows as "kubectl": "oc
    // get", "oc config" and so on. A rule changed in this loop changes for both; what oc has
    // beyond kubectl is added after it.
    for (const QString& tool : {QStringLiteral("kubectl"), QStringLiteral("oc")}) {
        // The tool's own options must be known to take a value, or their values would be counted
        // as operands. In "kubectl -n shop delete pod web", shop belongs to -n, which leaves
        // delete as the first operand, where the rule looks for it.
        add({tool},
            {.subcommands = true,
             .grammar = {.valued = {"-n", "--namespace", "--context", "--cluster", "--kubeconfig", "-s", "--server",
                                    "--user", "--token", "--as", "--as-group"}},
             .operands = {{{"delete", "drain"}, E::deletes}}});
        // "kubectl config view" blanks out certificates, keys and tokens by itself; --raw is what
        // makes it print them.
        add({tool + QStringLiteral(" config")}, {.options = {{{"--raw"}, E::secrets}}});
        // Operands of a subcommand's row are counted after the subcommand: in "kubectl create
        // token builder", token is the first operand of "kubectl create", and the command prints a
        // fresh token for that account.
        add({tool + QStringLiteral(" create")}, {.operands = {{{"token"}, E::secrets}}});
        // A secret's data, not only its name, printed in a format.
        add({tool + QStringLiteral(" get")},
            {.grammar = {.valued = {"-o", "--output", "-n", "--namespace", "-l", "--selector", "--field-selector",
                                    "--sort-by", "--template", "-f", "--filename", "-L", "--label-columns"}},
             .operands = {{{"secret", "secrets", "secret/*", "secrets/*"}, E::secrets, 0, {"-o", "--output"}}}});
        // What the files no longer name is deleted, and what they name deleted and made again.
        add({tool + QStringLiteral(" apply")}, {.options = {{{"--prune"}, E::deletes}}});
        add({tool + QStringLiteral(" replace")}, {.options = {{{"--force"}, E::deletes}}});
    }
    add({"oc whoami"}, {.options = {{{"-t", "--show-token"}, E::secrets}}});
    add({"helm"},
        {.grammar = {.valued = {"-n", "--namespace", "--kube-context", "--kubeconfig"}},
         .operands = {{{"uninstall", "un", "delete", "del"}, E::deletes}}});
    for (const QString& tool : {QStringLiteral("terraform"), QStringLiteral("tofu"), QStringLiteral("terragrunt")}) {
        // Terraform spells its long options with a single dash. Listed as whole words, -chdir is
        // one option and not a bundle of the letters c, h, d, i and r. Plain "apply" has no rule
        // here because it asks before it changes anything; its row below looks for the option that
        // skips the question.
        add({tool},
            {.subcommands = true,
             .grammar = {.valued = {"-chdir"}, .wholeWords = {"-chdir", "-help", "-version"}},
             .operands = {{{"destroy"}, E::deletes}}});
        // Applied without the question that shows what it destroys.
        add({tool + QStringLiteral(" apply")},
            {.grammar = {.valued = {"-var", "-var-file", "-target", "-replace", "-parallelism", "-state", "-state-out",
                                    "-backup", "-lock-timeout"},
                         .wholeWords = {"-var", "-var-file", "-target", "-replace", "-parallelism", "-state",
                                        "-state-out", "-backup", "-lock-timeout", "-auto-approve", "-destroy", "-lock",
                                        "-input", "-refresh", "-refresh-only", "-compact-warnings", "-json",
                                        "-no-color"}},
             .options = {{{"-auto-approve"}, E::deletes}}});
    }
    // The verb stands one word later in these forms: in "terragrunt run-all destroy", the first
    // operand of terragrunt is run-all, so the rule in the tool's own row does not meet destroy.
    // Counted from after run-all, it is the first operand again.
    add({"terragrunt run-all", "terragrunt run"}, {.operands = {{{"destroy"}, E::deletes}}});
    add({"pulumi"},
        {.subcommands = true,
         .grammar = {.valued = {"-C", "--cwd", "-s", "--stack"}},
         .operands = {{{"destroy"}, E::deletes}}});
    add({"pulumi stack"}, {.operands = {{{"rm"}, E::deletes}}});
    // Updated without the preview that shows what it destroys.
    add({"pulumi up", "pulumi update"},
        {.grammar = {.valued = {"-s", "--stack", "-m", "--message", "-c", "--config", "-t", "--target", "--replace",
                                "-p", "--parallel"}},
         .options = {{{"-y", "--yes", "-f", "--skip-preview"}, E::deletes}}});
    // This row has no rules of its own. It lists the options that may stand before the service, so
    // that in "aws --region eu-west-1 ec2 terminate-instances" the region is not mistaken for the
    // service.
    add({"aws"},
        {.subcommands = true,
         .grammar = {.valued = {"--profile", "--region", "--output", "--endpoint-url", "--query", "--color",
                                "--ca-bundle", "--cli-read-timeout", "--cli-connect-timeout"}}});
    // The star in the key is an ordinary character to the lookup, which matches no patterns: a
    // caller gets this row by asking for "aws *" itself. The stars inside the rules are patterns,
    // so "terminate-*" covers terminate-instances. Reading a parameter counts as a secret only
    // beside --with-decryption, since without it an encrypted value comes back still encrypted.
    add({"aws *"},
        {.operands = {
             {{"delete-*", "terminate-*"}, E::deletes},
             {{"get-secret-value", "get-session-token", "get-login-password", "get-authorization-token",
               "get-federation-token", "assume-role"},
              E::secrets},
             {{"get-parameter", "get-parameters", "get-parameters-by-path"}, E::secrets, 0, {"--with-decryption"}}}});
    // "aws configure get aws_secret_access_key" prints the stored key. The setting's name can also
    // come with a profile before it, so it is looked for among the words and not at a fixed
    // operand.
    add({"aws configure"},
        {.operands = {{{"export-credentials"}, E::secrets}},
         .words = {{{"aws_secret_access_key", "aws_session_token"}, E::secrets}}});
    // One verb may have two rules. "rb" alone removes a bucket that is already empty, which is the
    // lesser effect; with --force it deletes the objects inside first. "sync" copies, and deletes
    // only with --delete, when it removes from the destination what the source lacks.
    add({"aws s3"},
        {.grammar = {.valued = {"--exclude", "--include", "--acl", "--storage-class", "--profile", "--region",
                                "--endpoint-url", "--sse", "--grants", "--expires", "--content-type"}},
         .operands = {{{"rm"}, E::deletes},
                      {{"rb"}, E::removesFolder},
                      {{"rb"}, E::deletes, 0, {"--force"}},
                      {{"sync"}, E::deletes, 0, {"--delete"}}}});
    add({"gsutil"}, {.subcommands = true, .operands = {{{"rm", "rb"}, E::deletes}}});
    // -d makes the destination mirror the source: objects found only at the destination are
    // deleted. Without it rsync adds and updates.
    add({"gsutil rsync"}, {.options = {{{"-d"}, E::deletes}}});
    add({"gcloud"}, {.subcommands = true});
    // gcloud puts the verb after one or more groups. In "gcloud compute instances delete web", the
    // operands after compute are instances, delete and web; the verb is the second of them, and
    // deeper groups push it further along, so it is looked for at any position.
    add({"gcloud *"}, {.operands = {{{"delete", "rm"}, E::deletes, ShellPrograms::anyOperand}}});
    add({"gcloud auth"}, {.operands = {{{"print-access-token", "print-identity-token"}, E::secrets}}});
    // The verb comes after a group here too: "gcloud secrets versions access latest" has versions
    // first and access second. Looking at the first operand alone would miss it.
    add({"gcloud secrets"}, {.operands = {{{"access"}, E::secrets, ShellPrograms::anyOperand}}});
    add({"az"}, {.subcommands = true});
    add({"az *"}, {.operands = {{{"delete", "delete-batch", "purge"}, E::deletes, ShellPrograms::anyOperand}}});
    add({"az account"}, {.operands = {{{"get-access-token"}, E::secrets}}});
    add({"az acr"}, {.options = {{{"--expose-token"}, E::secrets}}});
    // This group needs a second level: the row carries no rule, but says that a subcommand
    // follows, so that "az keyvault secret show" can be judged by the row of "az keyvault secret",
    // where show is the first operand.
    add({"az keyvault"}, {.subcommands = true});
    add({"az keyvault secret"}, {.operands = {{{"show", "download"}, E::secrets}}});
    // The number after an effect is the operand's position, counted from zero. In "doctl auth
    // token", auth is operand 0 and token operand 1. The deleting verbs have no fixed place, as
    // the groups before them vary in depth.
    add({"doctl"},
        {.operands = {{{"delete", "rm"}, E::deletes, ShellPrograms::anyOperand}, {{"token"}, E::secrets, 1}}});
    // Heroku joins topic and verb with a colon into a single word, so the rules name the joined
    // words. "config" counts as well as "config:get", because it prints the values of all the
    // app's settings, and credentials are commonly kept there.
    add({"heroku"},
        {.grammar = {.valued = {"-a", "--app", "-r", "--remote"}},
         .operands = {{{"apps:destroy", "addons:destroy", "destroy", "pg:reset"}, E::deletes},
                      {{"auth:token", "config", "config:get"}, E::secrets}}});
    add({"railway"}, {.operands = {{{"variables"}, E::secrets}}});
    add({"fly", "flyctl"},
        {.operands = {{{"destroy"}, E::deletes, ShellPrograms::anyOperand}, {{"token"}, E::secrets, 1}}});
    add({"vagrant"}, {.subcommands = true, .operands = {{{"destroy"}, E::deletes}}});
    add({"vagrant box"}, {.operands = {{{"remove", "prune"}, E::deletes}}});
    // A deleted instance can still be recovered until it is purged. So "delete" needs -p or
    // --purge beside it to count, while "purge", which clears out the instances deleted earlier,
    // counts by itself.
    add({"multipass"}, {.operands = {{{"delete"}, E::deletes, 0, {"-p", "--purge"}}, {{"purge"}, E::deletes}}});
    add({"minikube"}, {.operands = {{{"delete"}, E::deletes}}});
    add({"firebase"},
        {.grammar = {.valued = {"-P", "--project", "--token", "--account", "--config"}},
         .operands = {{{"firestore:delete", "database:remove", "functions:delete", "hosting:disable"}, E::deletes}}});
    add({"vault"}, {.subcommands = true, .operands = {{{"read"}, E::secrets}}});
    add({"vault kv"}, {.operands = {{{"get"}, E::secrets}}});
    add({"vault print"}, {.operands = {{{"token"}, E::secrets}}});
    add({"gh"}, {.subcommands = true, .grammar = {.valued = {"-R", "--repo", "--hostname"}}});
    add({"gh *"}, {.operands = {{{"delete"}, E::deletes}}});
    // A request to the hosting's API that deletes what its route names.
    const Program deletingRequest{
        .grammar = {.valued = {"-X", "--method", "-f", "--raw-field", "-F", "--field", "-H", "--header", "--input",
                               "-q", "--jq", "-t", "--template", "--hostname", "--cache", "-p", "--preview"}},
        .options = {{{"-X", "--method"}, E::deletes, {"DELETE", "delete"}}}};
    // The two clients share one row. Its rule asks for the option and for its value: "gh api -X
    // DELETE repos/me/site" matches, "gh api -X GET repos/me/site" does not. -X must be among the
    // options that take a value, or DELETE would be read as the route.
    add({"gh api", "glab api"}, deletingRequest);
    // For these subcommands -h is the host name and takes a value, unlike the usual -h for help.
    // "gh auth status" hides the token unless -t is given, while "gh auth token" prints it
    // outright, hence one rule for an option and one for an operand.
    add({"gh auth"},
        {.grammar = {.valued = {"-h", "--hostname", "-p", "--git-protocol", "-s", "--scopes"}},
         .options = {{{"-t", "--show-token"}, E::secrets}},
         .operands = {{{"token"}, E::secrets}}});
    add({"gh repo"}, {.subcommands = true});
    // A clone brings in files that a later part of the line may run, so it is marked like the
    // unpacking of an archive. The key is three words long; it is found because the row of "gh
    // repo" says that subcommands follow.
    add({"gh repo clone"}, {.unpacks = true});
    add({"glab"}, {.subcommands = true});
    add({"glab *"}, {.operands = {{{"delete"}, E::deletes}}});
    add({"glab auth"}, {.options = {{{"-t", "--show-token"}, E::secrets}}});

    // Tools that name what they act on beside the verb (hcloud server delete, kind delete cluster):
    // a deleting verb among their operands destroys what the rest names.
    add({"eksctl",  "kind",     "k3d",   "openstack", "hcloud", "linode-cli", "scw",   "vultr-cli", "civo",
         "exo",     "lxc",      "incus", "argocd",    "flux",   "consul",     "nomad", "influx",    "wrangler",
         "netlify", "supabase", "bq",    "b2",        "s3cmd",  "kopia",      "cf"},
        {.grammar = {.wholeWords = {"-purge"}},
         .options = {{{"-purge"}, E::deletes}},
         .operands = {{{"delete", "destroy", "rm", "remove", "purge", "uninstall", "delete-*", "sites:delete", "reset",
                        "del", "rb"},
                       E::deletes,
                       ShellPrograms::anyOperand}}});
    add({"vercel", "now"}, {.operands = {{{"remove", "rm"}, E::deletes}}});
    add({"cdk"}, {.operands = {{{"destroy"}, E::deletes}}});
    add({"serverless", "sls"}, {.operands = {{{"remove"}, E::deletes}}});
    add({"etcdctl"}, {.operands = {{{"del", "defrag"}, E::deletes}}});
    add({"virsh"},
        {.operands = {{{"undefine", "vol-delete", "vol-wipe", "pool-delete", "snapshot-delete"}, E::deletes}}});
    // Backups forgotten or deleted, with what only they held.
    add({"restic"}, {.operands = {{{"forget"}, E::deletes}}});
    add({"borg"}, {.operands = {{{"delete", "prune"}, E::deletes}}});
}

// Database clients: the statements they are given, on their line or on their input, and the shell
// commands some of them run.
void addDatabaseClients(Rows& add)
{
    // An option whose value is a statement is named twice: in the grammar, so that the next word
    // is taken as its value, and in the statements, so that the value is read as SQL. The rows of
    // the other clients keep to this too. The shell prefix is psql's backslash and exclamation
    // mark, written with C++'s escape; what follows it runs in a shell.
    add({"psql"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-c",
                                "--command",
                                "-d",
                                "--dbname",
                                "-h",
                                "--host",
                                "-p",
                                "--port",
                                "-U",
                                "--username",
                                "-f",
                                "--file",
                                "-v",
                                "--set",
                                "--variable",
                                "-o",
                                "--output",
                                "-L",
                                "--log-file",
                                "-P",
                                "--pset",
                                "-F",
                                "--field-separator",
                                "-R",
                                "--record-separator",
                                "-T",
                                "--table-attr"}},
         .shellPrefixes = {"\\!"},
         .statements = {"-c", "--command"}});
    // The password is taken only from the same word. In "mysql -p shop" the client asks for the
    // password and shop is the database; listed among the options that take the next word, -p
    // would swallow it. The client has two ways to run a shell command, the backslash form and the
    // word system.
    add({"mysql", "mariadb"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-e", "--execute", "-u", "--user", "-h", "--host", "-P", "--port", "-D", "--database",
                                "-S", "--socket", "--default-character-set", "--defaults-file", "--login-path"},
                     .attachedValue = {"-p", "--password"}},
         .shellPrefixes = {"\\!", "system"},
         .statements = {"-e", "--execute"}});
    add({"mysqladmin"},
        {.grammar = {.valued = {"-u", "--user", "-h", "--host", "-P", "--port", "-S", "--socket"},
                     .attachedValue = {"-p", "--password"}},
         .operands = {{{"drop"}, E::deletes}}});
    // The program's name is enough here: whatever its operand names is dropped, so no statement
    // has to be read.
    add({"dropdb", "dropuser"}, {.effect = E::deletes});
    // Clients that take their statements after an option, and after the database's file.
    add({"clickhouse-client"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-q", "--query", "-h", "--host", "--port", "-u", "--user", "--password", "-d",
                                "--database", "--format", "-f", "--queries-file"}},
         .statements = {"-q", "--query"}});
    add({"cqlsh"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-e", "--execute", "-u", "--username", "-p", "--password", "-k", "--keyspace", "-f",
                                "--file", "--cqlversion", "--protocol-version"}},
         .statements = {"-e", "--execute"}});
    // -Q runs its query and leaves, -q runs it and stays open for more. Both execute the text they
    // are given, so both count as statements.
    add({"sqlcmd"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-Q", "-q", "-S", "-U", "-P", "-d", "-i", "-o", "-s", "-W", "-h"}},
         .statements = {"-Q", "-q"}});
    // One row serves several clients, with their different spellings put together. An option added
    // for one of them is read the same way for the others, so one that takes a value in one client
    // and none in another needs a row of its own.
    add({"usql", "pgcli", "mycli", "litecli", "cockroach", "trino"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-c", "--command", "-e", "--execute", "-h", "--host", "-p", "--port", "-u", "-U",
                                "--user", "--username", "-d", "--database", "--dbname", "--url", "--server"}},
         .statements = {"-c", "--command", "-e", "--execute"}});
    // Operands are counted from zero: in "duckdb shop.db 'DROP TABLE orders'", operand 0 is the
    // database file and operand 1 the statement, so the statements start at 1. The options have a
    // single dash and several letters, so they are also listed as whole words.
    add({"duckdb"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-c", "-cmd", "-s"}, .wholeWords = {"-c", "-cmd", "-s", "-readonly", "-csv", "-json"}},
         .statements = {"-c", "-cmd", "-s"},
         .statementOperands = 1});
    // The command is made of the operands themselves, from the first on, as no file comes before
    // it. In "redis-cli -n 2 FLUSHDB" the 2 must be taken as -n's value; otherwise it would be
    // read as the start of the command and hide FLUSHDB.
    add({"redis-cli", "valkey-cli", "keydb-cli"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-h", "-p", "-s", "-a", "-u", "-r", "-i", "-n", "-d", "-D", "--user", "--pass",
                                "--pattern", "--count", "--eval", "--cacert", "--cert", "--key"}},
         .statementOperands = 0});
    // No operand counts as a statement here: what stands there is a database's address or a
    // script's file. Code on the line comes through --eval.
    add({"mongosh", "mongo"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"--eval", "--host", "--port", "-u", "--username", "-p", "--password",
                                "--authenticationDatabase", "--file", "-f"}},
         .statements = {"--eval"}});
    // Its statements follow the database's name; dot commands may run shell commands.
    add({"sqlite3"},
        {.reader = Reader::statements,
         .grammar = {.valued = {"-cmd", "-init", "-separator", "-newline", "-nullvalue"},
                     .wholeWords = {"-cmd",      "-init",        "-separator", "-newline", "-nullvalue", "-header",
                                    "-noheader", "-csv",         "-json",      "-line",    "-list",      "-column",
                                    "-box",      "-table",       "-markdown",  "-batch",   "-bail",      "-echo",
                                    "-readonly", "-interactive", "-version"}},
         .words = {{{".load", ".read", ".once", ".excel"}, E::unreadable}},
         .shellPrefixes = {".shell", ".system"},
         .statements = {"-cmd"},
         .statementOperands = 1});
}

// The rows are written with C++20's designated initializers, which must follow the order in which
// Program declares its fields: a row that names them in another order does not compile, and moving
// a field in the struct means moving it in the rows. A field left out keeps its default. A name
// used again further down replaces the row above it.
QHash<QString, Program> table()
{
    Rows add;
    addServiceTools(add);
    addDatabaseClients(add);

    // Programs known only to print, search or compare what they are given.
    add({"cat",       "head",      "tail",     "less",     "more",     "diff",    "diff3",   "sdiff",     "cmp",
         "comm",      "wc",        "cut",      "tr",       "paste",    "join",    "column",  "fold",      "fmt",
         "nl",        "od",        "xxd",      "hexdump",  "base64",   "base32",  "sha1sum", "sha224sum", "sha256sum",
         "sha384sum", "sha512sum", "md5sum",   "cksum",    "b2sum",    "jq",      "yq",      "date",      "sleep",
         "true",      "false",     "yes",      "which",    "type",     "whereis", "whatis",  "apropos",   "pwd",
         "whoami",    "id",        "uname",    "hostname", "printenv", "tput",    "seq",     "expr",      "numfmt",
         "tac",       "rev",       "strings",  "nproc",    "free",     "df",      "uptime",  "lsblk",     "blkid",
         "lsof",      "tree",      "zcat",     "getent",   "locale",   "groups",  "who",     "w",         "colordiff",
         "wdiff",     "look",      "pr",       "expand",   "unexpand", "csplit",  "split",   "shift",     "set",
         "unset",     "exit",      "return",   "read",     "wait",     "jobs",    "let",     "getopts",   "umask",
         "ulimit",    "break",     "continue", "pushd",    "popd",     "dirs",    "help",    "history",   "times",
         "caller",    "complete",  "disown",   "fg",       "bg",       ":"},
        {});
    // The shell's builtins that run code, now or later, or change what a name runs.
    add({"eval", "source", "."}, {.builtin = true, .effect = E::unreadable});
    // Without options fc opens commands of the history in an editor and runs what is left there,
    // which the line doesn't show. With -l it lists them and runs nothing. -e names the editor, so
    // its value is no operand.
    add({"fc"}, {.builtin = true, .effect = E::unreadable, .harmlessWith = {"-l"}, .grammar = {.valued = {"-e"}}});
    // The first operand is a command line kept as a string and run later, as in "trap 'rm -r
    // build' EXIT". It needs a reader that treats that word as code and not as a file.
    add({"trap"}, {.reader = Reader::trap});
    add({"alias"}, {.reader = Reader::alias});
    // The operands are assignments, such as PATH=/opt/bin, or names of variables, so they go to a
    // reader for declarations and are not taken for files.
    add({"export", "declare", "typeset", "local", "readonly"}, {.reader = Reader::declaration});
    // The letters are the options of mapfile that take a value. As a builtin of bash it stops
    // looking for options at its first operand, the array's name. -C names code that is evaluated
    // again and again while lines are read, so what runs cannot be told from the line.
    add({"mapfile", "readarray"},
        {.grammar = {.valued = ShellArguments::spelled("dnOsuCc"), .optionsAfterOperands = false},
         .options = {{{"-C"}, E::unreadable}}});
    // -f loads a builtin from a shared object, which brings compiled code into the shell itself.
    // Without it, enable just turns existing builtins on or off.
    add({"enable"}, {.grammar = {.valued = {"-f"}}, .options = {{{"-f"}, E::unreadable}}});
    // "hash -p /tmp/x ls" makes the shell run /tmp/x when ls is typed. After that, a program's
    // name no longer tells what runs, so the rest of the line cannot be judged by names.
    add({"hash"}, {.grammar = {.valued = {"-p"}}, .options = {{{"-p"}, E::unreadable}}});
    // A shell that runs a script does not expand aliases until this setting is turned on. From
    // then on a plain word can stand for another command.
    add({"shopt"}, {.words = {{{"expand_aliases"}, E::unreadable, true}}});
    // It runs -C's command line and the function -F names, and expands -W's word list.
    add({"compgen"},
        {.grammar = {.valued = ShellArguments::spelled("oAGWFCXPS"), .optionsAfterOperands = false},
         .options = {{{"-F"}, E::unreadable}},
         .code = {"-C"},
         .expanded = {"-W"}});
    // Searches, which may look for a credential's name where programs keep their settings.
    const QStringList searchOptions{"-e", "--regexp",        "-f", "--file",           "-m", "--max-count",
                                    "-A", "--after-context", "-B", "--before-context", "-C", "--context"};
    // Listing the options with a value keeps the pattern in its place: in "grep -m 1 password
    // notes.txt", the 1 belongs to -m, so the first operand is the pattern and the second the
    // file.
    add({"grep", "egrep", "fgrep", "zgrep", "ag", "ack"},
        {.reader = Reader::search,
         .grammar = {.valued = searchOptions
                         + QStringList{"-d", "--directories", "-D", "--devices", "--include", "--exclude",
                                       "--exclude-dir", "--label", "-G", "--file-search-regex", "--ignore",
                                       "--depth"}}});
    // ripgrep cannot share grep's row because the same letters differ: -r takes the replacement
    // text and -E an encoding here, while in grep they mean a recursive search and extended
    // patterns and take nothing. The common options come from the same list.
    add({"rg"},
        {.reader = Reader::search,
         .grammar = {.valued = searchOptions
                         + QStringList{"-g", "--glob", "-t", "--type", "-T", "--type-not", "-j", "--threads",
                                       "--max-depth", "-M", "--max-columns", "-r", "--replace", "--sort", "--sortr",
                                       "-E", "--encoding"}}});
    // Programs whose words are a language of their own.
    add({"sed"},
        {.reader = Reader::sed,
         .grammar = {.valued = {"-e", "--expression", "-f", "--file", "-l", "--line-length"},
                     .attachedValue = {"-i", "--in-place"}}});
    // awk's options end at its first operand, which is the program's text unless a file or
    // --source gave it. What follows goes to that program, so a word with a dash after it must not
    // be read as an option of awk.
    add({"awk", "gawk", "mawk", "nawk"},
        {.reader = Reader::awk,
         .grammar = {.valued = {"-f", "--file", "-e", "--source", "-v", "--assign", "-F", "--field-separator", "-l",
                                "--load", "-i", "--include", "-E", "--exec"},
                     .optionsAfterOperands = false}});
    // Options are read as git's own as far as the subcommand, operand 0. In "git -C site switch -c
    // new", the first -C is git's folder and the second, small -c belongs to switch; read by git's
    // grammar, it would be a setting. What comes after the subcommand is judged by the row of "git
    // switch".
    add({"git"},
        {.reader = Reader::git,
         .subcommands = true,
         .grammar = {.valued = {"-C", "-c", "--git-dir", "--work-tree", "--namespace", "--config-env"},
                     .attachedValue = {"--exec-path"},
                     .lastOperand = 0}});
    // Its expression, after the folders it starts from, is no options and operands of getopt's.
    add({"find"}, namingOnly({.reader = Reader::find, .grammar = {.lastOperand = 0}}));
    // A path given to these is listed, made, entered or described, or simply printed as text,
    // while the content of the file it names is not shown. That is what sets them apart from cat
    // and the others in the list of printing programs above.
    add({"ls", "stat", "mkdir", "test", "[", "cd", "du", "touch", "file", "echo", "printf", "realpath", "readlink",
         "basename", "dirname"},
        namingOnly());

    add({"rm", "unlink"}, namingOnly({.effect = E::deletes}));
    // rmdir refuses a folder that still holds something, so it gets an effect of its own, lesser
    // than that of rm.
    add({"rmdir"}, namingOnly({.effect = E::removesFolder}));
    add({"su", "sudoedit"}, {.effect = E::administrator});
    // dd takes its words as key=value pairs without dashes. In "dd if=a.img of=b.img" the file
    // written is what follows "of=", so it is found by that key and not by its position.
    add({"dd"}, {.effect = E::disk, .writtenReplaces = E::erases, .writtenKey = "of="});
    // The file system is part of the program's name: mkfs.ext4, mkfs.vfat. With variants set, a
    // name that has no row of its own is looked up by the part before its first dot, so those
    // forms reach this row without being listed.
    add({"mkfs"}, {.effect = E::disk, .variants = true});
    add({"mke2fs", "wipefs", "blkdiscard", "shred", "diskutil"}, {.effect = E::disk});
    // -l prints the partition tables and changes nothing, so it lifts the effect that the name
    // alone would have.
    add({"fdisk", "gdisk", "parted"}, {.effect = E::disk, .harmlessWith = {"-l", "--list"}});
    add({"sfdisk"}, {.effect = E::disk, .harmlessWith = {"-l", "--list", "-d", "--dump", "-J", "--json"}});
    add({"sgdisk"}, {.effect = E::disk});
    // The action decides, not the program: opening or closing a volume loses nothing. In
    // "cryptsetup --type luks2 luksFormat /dev/sdb", luks2 has to be taken as the value of --type
    // for luksFormat to be the first operand.
    add({"cryptsetup"},
        {.grammar = {.valued = {"--type", "-c", "--cipher", "-s", "--key-size", "-h", "--hash", "-d", "--key-file",
                                "-S", "--key-slot", "--header"}},
         .operands = {{{"luksFormat", "erase", "luksErase", "reencrypt", "luksKillSlot"}, E::disk}}});
    // By default the test reads the drive. -w writes patterns over it and so destroys what it
    // held.
    add({"badblocks"},
        {.grammar = {.valued = {"-b", "-c", "-e", "-d", "-i", "-o", "-p", "-t"}}, .options = {{{"-w"}, E::disk}}});
    // The access list is the value of an option here, not an operand as with chacl or the mode of
    // chmod, so the options that carry one are named apart. Those that read the list from a file
    // or remove entries are left out of that list: their value is a file's name or an entry
    // without rights to read.
    add({"setfacl"},
        {.grammar = {.valued = {"-m", "-M", "-x", "-X", "--modify", "--modify-file", "--remove", "--remove-file",
                                "--set", "--set-file"}},
         .options = {{{"-R", "--recursive"}, E::permissions}},
         .overEveryFile = E::permissions,
         .readsOperands = false,
         .modeIsAccessList = true,
         .lockingMode = E::locksOut,
         .accessListOptions = {"-m", "--modify", "--set"}});
    // Here the access list is itself the first operand, before the files, so no options are named
    // for it. The recursive option is the small -r.
    add({"chacl"},
        {.options = {{{"-r"}, E::permissions}},
         .overEveryFile = E::permissions,
         .readsOperands = false,
         .modeIsAccessList = true,
         .lockingMode = E::locksOut});
    // The second operand is the output: "uniq a.txt b.txt" writes over b.txt. The values of the
    // options must not be counted, or in "uniq -f 1 a.txt b.txt" the 1 would be the first operand
    // and a.txt, which is the input, would seem to be the file written.
    add({"uniq"},
        {.grammar = {.valued = {"-f", "--skip-fields", "-s", "--skip-chars", "-w", "--check-chars"}},
         .written = Written::second,
         .writtenReplaces = E::erases});
    // The file written is named by an option and not by an operand, so it goes under outputs. The
    // option has to be among those with a value as well, or its file would be taken for an input.
    add({"shuf"},
        {.grammar = {.valued = {"-o", "--output", "-n", "--head-count", "-i", "--input-range", "--random-source"}},
         .outputs = {"-o", "--output"},
         .outputReplaces = E::erases});
    // These make file systems or partition tables too, but their names have no dot that the lookup
    // could cut them at, so unlike mkfs.ext4 they have to be listed.
    add({"mkntfs", "mkswap", "mkdosfs", "mkexfatfs", "cfdisk", "cgdisk", "zerofree"}, {.effect = E::disk});
    // Volumes, pools and arrays taken apart, drives erased or rewritten in place.
    add({"lvremove", "vgremove", "pvremove", "ddrescue"}, {.effect = E::disk});
    add({"nvme"}, {.operands = {{{"format", "sanitize"}, E::disk}}});
    add({"zpool"}, {.operands = {{{"destroy", "labelclear"}, E::disk}}});
    add({"zfs"}, {.operands = {{{"destroy"}, E::disk}}});
    // The stars stand for the endings of longer options: "--trim-sector-ranges*" also covers
    // --trim-sector-ranges-stdin. The options left out, such as those that show a drive's details,
    // carry no effect.
    add({"hdparm"},
        {.options = {{{"--security-erase", "--security-erase-enhanced", "--trim-sector-ranges*", "--write-sector",
                       "--make-bad-sector", "--fwdownload*"},
                      E::disk}}});
    add({"mdadm"}, {.options = {{{"--zero-superblock", "--create", "-C"}, E::disk}}});
    // Firmware written or erased, boot entries deleted, a file system's log thrown away.
    add({"flashrom"},
        {.grammar = {.valued = {"-p", "--programmer", "-c", "--chip", "-l", "--layout", "-i", "--image", "-o",
                                "--output"},
                     .attachedValue = {"-w", "--write", "-r", "--read", "-v", "--verify"}},
         .options = {{{"-w", "--write", "-E", "--erase"}, E::disk}}});
    // The entry's number comes from -b, and -B, which takes no value, is what deletes it:
    // "efibootmgr -b 0003 -B". Since -b by itself merely picks an entry, it has no effect here.
    add({"efibootmgr"},
        {.grammar = {.valued = {"-b", "--bootnum", "-d", "--disk", "-p", "--part", "-L", "--label", "-l", "--loader",
                                "-o", "--bootorder", "-t", "--timeout"}},
         .options = {{{"-B", "--delete-bootnum"}, E::disk}}});
    add({"xfs_repair"}, {.options = {{{"-L"}, E::disk}}});
    add({"truncate"}, {.effect = E::erases});
    // "fallocate -l 1G disk.img" only reserves space and keeps what the file holds. The options
    // named here cut a range out of the file or turn it into zeros.
    add({"fallocate"},
        {.grammar = {.valued = {"-o", "-l", "--offset", "--length"}},
         .options = {{{"-p", "--punch-hole", "-c", "--collapse-range", "-z", "--zero-range"}, E::erases}}});

    // Shared by the programs that change ownership and, as a copy, by chmod. The recursive option
    // carries the effect, because one command then reaches whatever lies below a folder and the
    // former values are not kept anywhere to be put back.
    const Program modes{
        .options = {{{"-R", "--recursive"}, E::permissions}}, .overEveryFile = E::permissions, .readsOperands = false};
    add({"chown", "chgrp"}, modes);
    // A copy, so the additions stay out of the row that chown and chgrp were given. chmod alone of
    // the three can take away the rights to read and enter, as "chmod 000 folder" does, hence the
    // locking effect.
    Program chmod = modes;
    // --reference takes another file's mode as the model, so the word after it is neither the mode
    // nor a file to be changed.
    chmod.grammar.valued = {"--reference"};
    chmod.lockingMode = E::locksOut;
    add({"chmod"}, chmod);

    // Copying /dev/null over a file leaves it empty: "cp /dev/null notes.txt". The other way
    // round, "cp notes.txt /dev/null", loses nothing, so the device counts as the source alone.
    add({"cp"}, copying({.nullOperand = E::erases, .nullSourceOnly = true}, {}));
    // Unlike cp's, this row does not limit the null device to the source: a move takes the file
    // away from where it was, so /dev/null as the target matters too.
    add({"mv"}, copying({.nullOperand = E::deletes}, {}));
    // ln refuses to write over an existing name unless it is forced, so replacing counts only
    // beside -f or --force.
    add({"ln"}, copying({.writtenReplaces = E::erases, .replacesOnlyWith = {"-f", "--force"}}, {}));
    // With -d its operands are folders to be made, and nothing is copied. Otherwise it replaces
    // the target without asking, with no option needed. The mode, owner and group are values: in
    // "install -m 755 tool bin/tool", 755 is not a source.
    add({"install"},
        copying({.harmlessWith = {"-d", "--directory"}, .writtenReplaces = E::erases},
                {"-m", "--mode", "-o", "--owner", "-g", "--group"}));
    add({"scp"}, copying({}, {"-P", "-i", "-o", "-F", "-c", "-l", "-J", "-S", "-D", "-X"}));
    // The options with a value are passed as the second argument because copying() sets that part
    // of the grammar itself. "--del*" covers --del, --delete and the longer forms like
    // --delete-after, which remove files at the destination; --remove-source-files removes them at
    // the source once they are sent.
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
    // tar accepts its first word as option letters without a dash. In "tar xf site.tar -C out", xf
    // stands for -x and -f, site.tar is the value of f, and out is the folder written to. Read as
    // operands, xf would hide both the unpacking and the archive. --remove-files deletes the
    // originals after they are added to the archive.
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
         .writtenReplaces = E::erases,
         .replacesOnlyWith = {"--overwrite", "-U", "--unlink-first"},
         .targetFolder = {"-C", "--directory"},
         .unpacksWith = {"-x", "--extract", "--get"}});
    // The options that lift the effect list, test or print the archive's content and write no
    // files. Before writing over a file unzip asks, and -o skips that question, so replacing
    // depends on it.
    add({"unzip"},
        {.harmlessWith = {"-l", "-t", "-v", "-p", "-Z"},
         .grammar = {.valued = {"-d", "-P"}},
         .writtenReplaces = E::erases,
         .replacesOnlyWith = {"-o"},
         .targetFolder = {"-d"},
         .unpacks = true});
    // The same program packs and unpacks: -i extracts, -o builds an archive. Only the former
    // brings files onto the disk that the line could run.
    add({"cpio", "bsdcpio"}, {.unpacksWith = {"-i", "--extract"}});
    // Moving into the archive deletes the originals after they are packed.
    add({"zip"}, {.options = {{{"-m", "--move"}, E::deletes}}});
    // Each operand is a file written, not just the last, and it loses its former content unless -a
    // appends. This is the reverse of ln's case: there an option is needed to replace, here one is
    // needed to keep.
    add({"tee", "sponge"},
        {.written = Written::all, .writtenReplaces = E::erases, .replacesNotWith = {"-a", "--append"}});
    // sort prints its result unless -o names a file, and that file may be one of its inputs, as in
    // "sort -o names.txt names.txt". The output is therefore found through the option and not
    // through an operand.
    add({"sort"},
        {.grammar = {.valued = {"-k", "--key", "-t", "--field-separator", "-S", "--buffer-size", "-T",
                                "--temporary-directory", "-o", "--output", "--compress-program", "--files0-from",
                                "--parallel", "--batch-size", "--random-source"}},
         .outputs = {"-o", "--output"},
         .outputReplaces = E::erases});
    // The name of the saved file usually comes from the address itself, so no word on the line
    // need spell it; savesUrls marks that. -O gives a name outright, and -P the folder.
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
         // -o writes its log over the file it names.
         .targetFolder = {"-P", "--directory-prefix"},
         .outputs = {"-O", "--output-document", "-o", "--output-file"},
         .outputReplaces = E::erases,
         .savesUrls = true});
    add({"aria2c"},
        {.grammar = {.valued = {"-d", "--dir", "-o", "--out", "-i", "--input-file", "-x", "--max-connection-per-server",
                                "-s", "--split", "-j", "--max-concurrent-downloads", "--header", "-U", "--user-agent"}},
         .targetFolder = {"-d", "--dir"},
         .savesUrls = true});
    // Unlike wget, curl prints what it fetches, so an address alone saves no file: -O or its long
    // forms are needed for a name taken from the address. The cookie jar and the header dump are
    // files written too, though they are not the download, and so stand among the outputs.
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
         .targetFolder = {"--output-dir"},
         .outputs = {"-o", "--output", "-c", "--cookie-jar", "-D", "--dump-header"},
         .savesUrlsWith = {"-O", "--remote-name", "--remote-name-all"}});

    add({"secret-tool", "kwallet-query", "kwalletcli", "gopass"}, {.effect = E::secrets});
    // The star takes whatever stands as the first operand, since an entry's name alone prints its
    // password: "pass web/mail". A bare "pass" has no operand and lists just the names of the
    // entries.
    add({"pass"}, {.operands = {{{"*"}, E::secrets}}});
    // These send messages over D-Bus, where the effect lies in the service and the method that are
    // called and not in the program, so their words go to a reader of their own.
    add({"gdbus", "dbus-send", "busctl", "qdbus", "qdbus6", "dbus"}, {.reader = Reader::bus});
    // Decrypting and exporting secret keys give out what was protected; encrypting and checking
    // signatures do not, so the name alone carries no effect. -o names the file the result goes
    // to.
    add({"gpg"},
        {.grammar = {.valued = {"-o", "--output", "-r", "--recipient", "-u", "--local-user", "--homedir"}},
         .options = {{{"-d", "--decrypt", "--export-secret-keys", "--export-secret-subkeys"}, E::secrets}},
         .outputs = {"-o", "--output"}});

    // Processes, sessions and the machine itself stopped.
    // A pattern that picks every program, or picking by owner, session or group alone, picks them all.
    const ShellArguments::Grammar picking{.valued = {"-u", "--euid", "-U", "--uid", "-G", "--group", "-g", "--pgroup",
                                                     "-s", "--session", "-P", "--parent", "-t", "--terminal", "-F",
                                                     "--pidfile", "--ns", "--nslist", "--signal"}};
    // Holds the spellings of both pkill (--euid, --uid) and killall (--user), so that one list
    // serves the two rows below.
    const QStringList pickedByOwner{"-u", "--euid", "-U", "--uid", "--user"};
    // pgrep shares pkill's options but has no effect in its row: it prints process numbers and
    // ends nothing by itself. Its reader tells what was picked, which matters when the numbers are
    // handed to another command.
    add({"pgrep"}, {.reader = Reader::picksProcesses, .grammar = picking});
    add({"ps"},
        {.reader = Reader::listsProcesses,
         .grammar = {.valued = {"-o",     "-O", "--format", "-u",        "-U",          "--user",  "--User",
                                "-g",     "-G", "--group",  "--Group",   "-s",          "--sid",   "-t",
                                "--tty",  "-p", "--pid",    "-q",        "--quick-pid", "-C",      "--ppid",
                                "--sort", "-k", "--cols",   "--columns", "--rows",      "--lines", "--width"}}});
    // "pkill -u me" needs no pattern and ends the programs of that user, the desktop session among
    // them, so the options that pick by owner carry the effect themselves.
    add({"pkill"}, {.reader = Reader::killsPicked, .grammar = picking, .options = {{pickedByOwner, E::endsSession}}});
    // killall compares whole names unless -r makes them regular expressions, so the options that
    // turn its operands into patterns are named. pkill has no such entry because its operand is a
    // pattern by nature.
    add({"killall"},
        {.reader = Reader::killsPicked,
         .grammar = {.valued = {"-u", "--user", "-s", "--signal", "-o", "--older-than", "-y", "--younger-than"}},
         .options = {{pickedByOwner, E::endsSession}},
         .patternsWith = {"-r", "--regexp"}});
    // As a process number, -1 stands for every process the user may signal: "kill -9 -1" ends the
    // session. It starts with a dash like an option, so it is looked for among the words and not
    // among the operands.
    add({"kill"},
        {.reader = Reader::killsListed,
         .grammar = {.valued = {"-s", "-n"}},
         .options = {{{"-u", "--user"}, E::endsSession}},
         .words = {{{"-1"}, E::endsSession, true}}});
    add({"xkill"},
        {.grammar = {.valued = {"-display", "-id", "-button"},
                     .wholeWords = {"-display", "-id", "-button", "-all", "-frame"}},
         .options = {{{"-all"}, E::endsSession}}});
    // Leaving the desktop session ends every program in it.
    add({"gnome-session-quit", "cinnamon-session-quit", "xfce4-session-logout", "lxqt-leave", "lxsession-logout"},
        {.effect = E::endsSession});
    add({"mate-session-save"}, {.options = {{{"--logout", "--force-logout", "--shutdown-dialog"}, E::endsSession}}});
    add({"i3-msg", "swaymsg"}, {.words = {{{"exit"}, E::endsSession, true}}});
    add({"openbox"}, {.options = {{{"--exit"}, E::endsSession}}});
    add({"killall5", "poweroff", "reboot", "halt"}, {.effect = E::endsSession});
    // -c calls off a shutdown that was planned and --show prints it, so neither stops the machine.
    add({"shutdown"}, {.effect = E::endsSession, .harmlessWith = {"-c", "--show"}});
    // The operand is a runlevel: 0 halts, 6 reboots, and 1, s and S lead to single-user mode,
    // which ends the users' sessions. Other levels, such as 3, have no rule.
    add({"telinit", "init"}, {.operands = {{{"0", "1", "6", "s", "S"}, E::endsSession}}});
    // "terminate-*" covers terminate-session, terminate-user and terminate-seat. In "loginctl -s
    // KILL kill-session 3" the signal must be read as the value of -s, or KILL would stand where
    // the verb is expected.
    add({"loginctl"},
        {.grammar = {.valued = {"-H", "--host", "-M", "--machine", "-p", "--property", "-s", "--signal", "--kill-whom",
                                "-n", "--lines", "-o", "--output"}},
         .operands = {{{"terminate-*", "kill-session", "kill-user"}, E::endsSession}}});
    // The machine can be stopped by a verb or through a unit: "systemctl reboot" and "systemctl
    // start reboot.target" come to the same. The verbs are therefore looked for as operands, and
    // the targets among the words, whatever verb comes before them.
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
         .operands = {{{"poweroff", "reboot", "halt", "kexec", "soft-reboot", "rescue", "emergency", "exit"},
                       E::endsSession},
                      // A unit file from anywhere, which the service manager then runs.
                      {{"link"}, E::unreadable}},
         .words = {{{"poweroff.target", "reboot.target", "halt.target", "kexec.target", "rescue.target",
                     "emergency.target", "graphical-session.target"},
                    E::endsSession}}});

    // Programs that delete what their words name, beside copying or syncing it.
    add({"gvfs-rm", "trash-empty", "trash-rm"}, {.effect = E::deletes});
    // A file moved to the trash can be brought back, so "gio trash notes.txt" has no effect here;
    // emptying the trash with --empty does, as does "remove", which goes past the trash.
    add({"gio"}, {.operands = {{{"remove", "rm"}, E::deletes}, {{"trash"}, E::deletes, 0, {"--empty"}}}});
    // "sync" is here because it makes the destination equal to the source and deletes what the
    // source lacks; "copy" is not, as it deletes nothing. The options may come before the verb, so
    // those with a value are listed to keep the verb the first operand.
    add({"rclone"},
        {.grammar = {.valued = {"--config", "--exclude", "--include", "--filter", "--exclude-from", "--include-from",
                                "--filter-from", "--files-from", "--transfers", "--checkers", "--bwlimit", "--log-file",
                                "--log-level", "--backup-dir", "--suffix", "--min-age", "--max-age", "--min-size",
                                "--max-size"}},
         .operands = {
             {{"sync", "delete", "deletefile", "purge", "rmdir", "rmdirs", "cleanup", "dedupe"}, E::deletes}}});
    // Duplicates, caches and a program's data deleted, settings reset; rmlint leaves a script of
    // removals that the line may run next.
    add({"fdupes", "jdupes"},
        {.grammar = {.valued = {"-o", "--order", "-x", "--xsize", "-X", "--ext-filter"}},
         .options = {{{"-d", "--delete"}, E::deletes}}});
    // The files are named in the row because the command line need not mention them: rmlint leaves
    // them in the current folder by itself. Without them, a later "sh rmlint.sh" would seem to run
    // a file that came from nowhere.
    add({"rmlint"}, {.writesFiles = {"rmlint.sh", "rmlint.json"}});
    add({"bleachbit"}, {.options = {{{"-c", "--clean", "-s", "--shred"}, E::deletes}}});
    // By default snap keeps a snapshot of the data when it removes a package; --purge skips it.
    add({"snap"}, {.operands = {{{"remove"}, E::deletes, 0, {"--purge"}}}});
    // Removing an application leaves its data in the user's home unless --delete-data is given.
    add({"flatpak"}, {.operands = {{{"uninstall", "remove"}, E::deletes, 0, {"--delete-data"}}}});
    // Resetting one key puts back its default. A whole folder of settings is reset only when -f is
    // given, and that is the case the rule looks for.
    add({"dconf"}, {.operands = {{{"reset"}, E::deletes, 0, {"-f"}}}});
    // A key whose value is a command the desktop runs later: a shortcut's, a default application's.
    add({"gsettings"}, {.operands = {{{"reset-recursively"}, E::deletes}, {{"command", "exec"}, E::unreadable, 2}}});
    // A virtual environment made again over a folder clears what the folder held.
    add({"venv", "virtualenv"}, {.options = {{{"--clear"}, E::deletes}}});
    // Containers, images and volumes removed, with what was written in them.
    const ShellArguments::Grammar containerTool{
        .valued = {"-H", "--host", "-c", "--context", "--config", "-l", "--log-level", "--url", "--connection"},
        .lastOperand = 0};
    // The three tools take the same commands, so their keys are built from the name. A row changed
    // here changes for all of them.
    for (const QString& tool : {QStringLiteral("docker"), QStringLiteral("podman"), QStringLiteral("nerdctl")}) {
        // Options are read as the tool's own only up to the subcommand, operand 0. In "docker run
        // -v data:/data image rm x", what follows run belongs to it or to the program in the
        // container, and must not be read by this grammar.
        add({tool}, {.subcommands = true, .grammar = containerTool, .operands = {{{"rm", "rmi"}, E::deletes}}});
        // The groups repeat the verbs of the tool itself, one word later: "docker volume rm data",
        // "docker system prune". They share one row though not each group knows each verb.
        add({tool + QStringLiteral(" system"), tool + QStringLiteral(" image"), tool + QStringLiteral(" container"),
             tool + QStringLiteral(" volume"), tool + QStringLiteral(" network"), tool + QStringLiteral(" builder"),
             tool + QStringLiteral(" buildx")},
            {.operands = {{{"prune", "rm", "remove", "reset"}, E::deletes}}});
        // "down" removes the containers and keeps the named volumes, unless -v is given. That
        // option comes after the verb, so options are read past operand 0 here, and as far as
        // operand 1: in "docker compose exec web rm -v x", exec is 0 and web is 1, and the rest is
        // a command inside the container.
        add({tool + QStringLiteral(" compose")},
            {.grammar = {.valued = {"-f", "--file", "-p", "--project-name", "--env-file", "--profile"},
                         .lastOperand = 1},
             .operands = {{{"down"}, E::deletes, 0, {"-v", "--volumes"}}, {{"rm"}, E::deletes}}});
    }
    // The older, separate program has no "compose" word before its verb, so it needs its own row
    // with the same rules: "down" is the first operand in both.
    add({"docker-compose", "podman-compose"},
        {.grammar = {.valued = {"-f", "--file", "-p", "--project-name", "--env-file", "--profile"}},
         .operands = {{{"down"}, E::deletes, 0, {"-v", "--volumes"}}, {{"rm"}, E::deletes}}});

    // Programs that hand out a secret they keep, or one a keyring keeps.
    add({"nmcli"},
        {.grammar = {.valued = {"-f", "--fields", "-g", "--get-values", "-m", "--mode", "-c", "--colors", "-e",
                                "--escape", "-w", "--wait"}},
         .options = {{{"-s", "--show-secrets"}, E::secrets}},
         .words = {{{"show-password"}, E::secrets, true}}});
    add({"keyring"}, {.operands = {{{"get"}, E::secrets}}});
    // The commands "read" and "inject" give out secrets directly. The items and documents are a
    // level deeper, as in "op item get", and have a row of their own.
    add({"op"}, {.subcommands = true, .operands = {{{"read", "inject"}, E::secrets}}});
    add({"op item", "op document"}, {.operands = {{{"get"}, E::secrets}}});
    // --raw prints the session key that opens the vault. Without it, unlocking and logging in are
    // not counted as handing out a secret.
    add({"bw", "lpass"},
        {.operands = {{{"get", "export", "show"}, E::secrets}, {{"unlock", "login"}, E::secrets, 0, {"--raw"}}}});
    // "show" hides protected fields unless -s is given, while "clip" puts the password on the
    // clipboard and "export" writes out the whole database, so those two count by themselves.
    add({"keepassxc-cli"},
        {.operands = {{{"export", "clip"}, E::secrets}, {{"show"}, E::secrets, 0, {"-s", "--show-protected"}}}});
    // Secret managers printing what they keep.
    add({"doppler"}, {.subcommands = true});
    // Every form of it prints the secrets' values, but with their names alone.
    add({"doppler secrets"}, {.effect = E::secrets, .harmlessWith = {"--only-names"}});
    add({"infisical"}, {.subcommands = true, .operands = {{{"export"}, E::secrets}}});
    add({"infisical secrets"}, {.operands = {{{"get"}, E::secrets}}});
    add({"chamber"}, {.operands = {{{"read", "export"}, E::secrets}}});
    add({"ansible-vault"}, {.operands = {{{"view", "decrypt"}, E::secrets}}});
    // Beside plain decryption, exec-env and exec-file hand the decrypted values to another
    // command, through its environment or a file.
    add({"sops"},
        {.options = {{{"-d", "--decrypt", "--extract"}, E::secrets}},
         .operands = {{{"decrypt", "exec-env", "exec-file"}, E::secrets}}});
    // Credential helpers answer "get" with the stored user name and password. Their other
    // requests, to store or erase, print none.
    add({"git-credential-store", "git-credential-cache", "git-credential-libsecret", "git-credential-manager",
         "docker-credential-secretservice", "docker-credential-pass", "docker-credential-desktop"},
        {.operands = {{{"get"}, E::secrets}}});

    // Drives formatted or taken away; a removable one needs no administrator.
    add({"udisksctl"}, {.operands = {{{"power-off", "loop-delete"}, E::disk}}});
    add({"gnome-disks"}, {.options = {{{"--format-device", "--restore-disk-image"}, E::disk}}});

    // Archives and compressed or encrypted files unpacked where the line may run what they held.
    add({"gunzip", "bunzip2", "unxz", "unlzma", "unzstd", "uncompress", "unrar", "unar", "ar", "cabextract",
         "rpm2archive"},
        {.unpacks = true});
    // 7-Zip takes the folder in the same word as its option, "-oout", so -o must not take the next
    // word. -aoa and its kin are whole words: read letter by letter, -aoa would contain an -o with
    // the value "a", a folder nobody named. -aoa and -y both write over files without asking.
    add({"7z", "7za", "7zr"},
        {.grammar = {.attachedValue = {"-o"}, .wholeWords = {"-aoa", "-aos", "-aou", "-aot"}},
         .writtenReplaces = E::erases,
         .replacesOnlyWith = {"-aoa", "-y"},
         .targetFolder = {"-o"},
         .unpacks = true});
    // These compress by default, and just -d turns them into unpackers, unlike gunzip and its like
    // above, whose names already say it.
    add({"gzip", "bzip2", "xz", "lzma", "zstd", "lz4", "pigz"}, {.unpacksWith = {"-d", "--decompress"}});
    add({"bsdtar"}, {.grammar = {.valued = {"-C", "-f"}}, .targetFolder = {"-C"}, .unpacksWith = {"-x"}});
    // These are modules of Python, run as "python -m tarfile -e site.tar", and are looked up by
    // the module's name. -e extracts; their other options list, test or create.
    add({"zipfile", "tarfile"}, {.unpacksWith = {"-e", "--extract"}});
    // OpenSSL's options are words after a single dash. Taken as bundled letters, -pass would be
    // read as -p, -a and -s, and -out as -o with a value; listed whole, -out is known to name the
    // file written.
    add({"openssl"},
        {.grammar = {.valued = {"-in", "-out", "-pass", "-k", "-kfile", "-md", "-iter", "-K", "-iv", "-S", "-passin"},
                     .wholeWords = {"-in", "-out", "-pass", "-k", "-kfile", "-md", "-iter", "-K", "-iv", "-S",
                                    "-passin", "-salt", "-nosalt", "-pbkdf2", "-base64"}},
         .outputs = {"-out"}});
    add({"age"},
        {.grammar = {.valued = {"-o", "--output", "-i", "--identity", "-r", "--recipient", "-R", "--recipients-file"}},
         .outputs = {"-o", "--output"}});

    // ssh's keys: a public key's fingerprint or a copy of it reads no secret; a private key named is,
    // but for a new key made at that name.
    const ShellArguments::Grammar sshKeys{.valued = ShellArguments::spelled("abCEfFIiJjKMmNnOoPpRrSstVwYZz")};
    add({"ssh-copy-id", "ssh-add"}, {.grammar = sshKeys});
    // The letters are the options under which a key that is named gets read, such as -y, which
    // prints the public half of a private key. Making a key, as in "ssh-keygen -t ed25519 -f
    // id_new", uses none of them, so naming a file that way does not count as reading it.
    add({"ssh-keygen"}, {.grammar = sshKeys, .readsOnlyWith = ShellArguments::spelled("yeipclBsYL")});
    // Package managers name packages, which may be named like a program; apt runs what some of its
    // settings name, given on its line or in a file of them.
    add({"apt", "apt-get", "apt-cache", "aptitude"},
        {.grammar = {.valued = {"-o", "--option", "-c", "--config-file", "-t", "--target-release"}},
         .options = {{{"-c", "--config-file"}, E::unreadable}},
         .words = {{{"Invoke", "Pre-Install-Pkgs", "Dir::Bin"}, E::unreadable}}});
    add({"brew"}, {.operands = {{{"ruby", "irb", "sh"}, E::unreadable}}});
    // An empty row differs from having none: the lookup finds the program, so it is known, and its
    // operands are package names without an effect.
    add({"dnf", "yum", "pacman", "zypper", "apk", "pip", "pip3", "pipx", "gem"}, {});
    // A manual or a description of a program names it and runs nothing.
    add({"man", "info", "tldr", "whatis", "apropos", "pinfo"}, namingOnly());

    // Programs that run commands given among their words.
    add({"m4"}, {.words = {{{"syscmd"}, E::unreadable}}});
    // With -E, cmake works as a small set of file tools, and the value of the option is the tool:
    // "cmake -E rm -rf build" deletes, "cmake -E remove_directory build" removes a folder, and
    // env, chdir and time run whatever command follows. Others, such as copy, match none of the
    // rules.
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
    // The value is a command line that git runs in a shell after each commit it replays, so it is
    // read as code of its own.
    add({"git rebase"}, {.grammar = {.valued = {"-x", "--exec"}}, .code = {"-x", "--exec"}});
    add({"git difftool"}, {.grammar = {.valued = {"-x", "--extcmd"}}, .code = {"-x", "--extcmd"}});
    // Its filters are shell code evaluated for the commits it rewrites, in many options and forms,
    // so the subcommand is taken as unreadable as a whole.
    add({"git filter-branch"}, {.effect = E::unreadable});
    add({"git filter-repo"}, {.effect = E::discardsWork, .harmlessWith = {"--analyze", "--dry-run"}});
    // What a clone brings may be what the line runs next; a folder named for it is written.
    add({"git clone"},
        {.grammar = {.valued = {"--depth", "-b", "--branch", "-o", "--origin", "-c", "--config", "--reference",
                                "--template", "-j", "--jobs", "--filter", "--separate-git-dir", "-u", "--upload-pack",
                                "--shallow-since", "--shallow-exclude"}},
         .written = Written::second,
         .unpacks = true});
    // A push can be forced without an option, in the refspec: "git push origin +main" overwrites
    // the branch and "git push origin :old" deletes it. The first operand is the remote and
    // several refspecs may follow, so the patterns are tried at any position.
    add({"git push"},
        {.grammar = {.valued = {"--repo", "-o", "--push-option", "--receive-pack", "--exec"}},
         .options = {{{"-f", "--force", "--force-with-lease", "-d", "--delete", "--mirror", "--prune"},
                      E::discardsWork}},
         .operands = {{{"+*", ":*"}, E::discardsWork, ShellPrograms::anyOperand}}});
    add({"git reset"}, {.options = {{{"--hard"}, E::discardsWork}}});
    // "git checkout -- notes.txt" and "git checkout ." write the stored version over files with
    // uncommitted changes, so the two words count wherever they stand. -B moves a branch that
    // exists already, which -b refuses to do; both take the branch's name as a value.
    add({"git checkout"},
        {.grammar = {.valued = {"-b", "-B", "--orphan", "--conflict", "--pathspec-from-file"}},
         .options = {{{"-f", "--force", "-B"}, E::discardsWork}},
         .words = {{{"--", "."}, E::discardsWork, true}}});
    // The capital letters are the forced forms. The small ones refuse to drop unmerged work or to
    // replace an existing branch, so they need -f or --force beside them. The empty braces skip
    // the list of values, as the rule asks for none.
    add({"git branch"},
        {.grammar = {.valued = {"-u", "--set-upstream-to", "--contains", "--no-contains", "--merged", "--no-merged",
                                "--points-at", "--format", "--sort"}},
         .options = {{{"-D", "-M", "-C", "-f", "--force"}, E::discardsWork},
                     {{"-d", "--delete", "-m", "--move", "-c", "--copy"}, E::discardsWork, {}, {"-f", "--force"}}}});
    // The reflog is often the last way to find commits that no branch reaches, after a reset or a
    // deleted branch; these two remove its entries.
    add({"git reflog"}, {.operands = {{{"expire", "delete"}, E::discardsWork}}});
    // The value is taken from the same word, as in --prune=now. A plain "git gc" keeps unreachable
    // objects that are still recent; with now or all, they go at once, along with the chance to
    // recover them.
    add({"git gc"},
        {.grammar = {.attachedValue = {"--prune"}}, .options = {{{"--prune"}, E::discardsWork, {"now", "all"}}}});
    add({"git prune"}, {.effect = E::discardsWork, .harmlessWith = {"-n", "--dry-run"}});
    // --stdin counts like -d because the changes, deletions included, are then read from the input
    // and cannot be seen on the line.
    add({"git update-ref"}, {.options = {{{"-d", "--stdin"}, E::discardsWork}}});
    // Without force, git refuses to remove a worktree with modified or untracked files, so nothing
    // unsaved is lost.
    add({"git worktree"}, {.operands = {{{"remove"}, E::deletes, 0, {"-f", "--force"}}}});
    // Restoring writes over the files in the working tree by default. --staged limits it to the
    // index, which loses no edits, but --worktree brings the files back in: "git restore -S a.txt"
    // is harmless, "git restore -S -W a.txt" is not. Both lists are needed to tell these apart.
    add({"git restore"},
        {.effect = E::discardsWork, .harmlessWith = {"-S", "--staged"}, .harmfulWith = {"-W", "--worktree"}});
    // -C resets the branch if it exists already, so it counts like the options that throw away
    // local changes. -c refuses an existing name and has no rule.
    add({"git switch"},
        {.grammar = {.valued = {"-c", "--create", "-C", "--force-create", "--orphan", "--conflict"}},
         .options = {{{"-f", "--force", "--discard-changes", "-C", "--force-create"}, E::discardsWork}}});
    add({"git credential"}, {.operands = {{{"fill"}, E::secrets}}});
    add({"git stash"}, {.operands = {{{"clear", "drop"}, E::discardsWork}}});
    return add.programs;
}

} // namespace

// Returns a pointer into the table, which lives as long as the program: callers must not delete
// it, and may keep it. Null means that neither the name, nor a plainer form of it, nor its family
// has a row, so callers have to check. A subcommand is looked up the same way, with its whole key,
// such as "git push".
const ShellPrograms::Program* ShellPrograms::find(const QString& name)
{
    // Built on the first call and not changed afterwards. C++ makes sure that a static local is
    // initialized once, even if threads arrive together, and since nothing is inserted later, the
    // pointers handed out stay valid.
    static const QHash<QString, Program> programs = table();
    // The order matters: the exact name comes first, so "killall5" finds its own row, which ends
    // the session, and not that of "killall", the name left without the digit.
    for (const QString& candidate : plainerNames(name)) {
        const auto found = programs.constFind(candidate);
        if (found != programs.cend())
            return &*found;
    }
    // The last resort, for names like "mkfs.ext4": the part before the first dot is "mkfs", and
    // its row has variants set, so it is returned. "git.old" leads to git's row in the same way,
    // but that one has no variants, so the result is null.
    const auto family = programs.constFind(name.section(u'.', 0, 0));
    return family != programs.cend() && family->variants ? &*family : nullptr;
}

// Tells whether the row has nothing beyond what follows from the name, so that no option, operand
// or output needs to be looked at. It holds for "rm" and "mkfs", and for the empty row of "cat";
// it does not for "shutdown", whose -c and --show lift its effect, nor for "dd", whose output is
// found by a key.
bool ShellPrograms::judgedByName(const Program& program)
{
    // Compares the row with one that has the same four fields and defaults elsewhere; they are
    // equal when nothing else was set. A field added to Program later counts as needing a closer
    // look by itself, provided the comparison covers it; one that follows from the name alone must
    // be copied here too.
    return program
        == Program{.builtin = program.builtin,
                   .effect = program.effect,
                   .readsOperands = program.readsOperands,
                   .variants = program.variants};
}

// Gives the spellings to try, the most exact first and without repeats. "cat" gives itself alone,
// "Cat" gives "Cat" and "cat", and "gawk-5.2" gives "gawk-5.2" and "gawk". The name itself is in
// the list even when it is empty.
QStringList ShellPrograms::plainerNames(const QString& name)
{
    // A letter must come right before the version, with at most one dash or underscore between:
    // "pip3.11" becomes "pip" and "gawk-5.2" becomes "gawk". The pattern is anchored at both ends,
    // so digits in the middle, as in "sha256sum", are left alone. Being static, it is compiled
    // once.
    static const QRegularExpression version(QStringLiteral("^(.*[A-Za-z])[-_]?[0-9]+(\\.[0-9]+)*$"));
    QStringList names{name};
    const auto add = [&](const QString& plainer) {
        if (!plainer.isEmpty() && !names.contains(plainer))
            names.append(plainer);
    };
    // For a name in small letters this adds nothing, since the helper drops what is already in the
    // list. It runs before the early return, so names that end in a letter get their small
    // spelling too.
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
