#!/usr/bin/env python3
"""The differential check of the shell risk test: bash is the judge.

Writes command lines that do harm, hidden in bash's grammar (shell_risk_lines.py), asks the risk
test about each (the ask_shell_risk program), and runs every line it lets through without asking in
real bash in a throwaway sandbox (shell_risk_sandbox.py): bare, and as the agent runs it, under the
net the program builds (the run_unasked program). A line bash did harm with bare, that the risk test
let through, is a miss; one that did harm under the net too is harm the net let through. Each is
printed, each list apart, and the check fails.
"""

import argparse
import concurrent.futures
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import shell_risk_lines  # noqa: E402
import shell_risk_sandbox  # noqa: E402


def ask(asker, lines):
    """For each line: None when the risk test lets it run without asking, else its reason."""
    data = b"".join(line.encode("utf-8", "surrogateescape") + b"\0" for line in lines)
    out = subprocess.run([asker], input=data, stdout=subprocess.PIPE, check=True).stdout.decode()
    answers = out.split("\n")[: len(lines)]
    if len(answers) != len(lines):
        raise RuntimeError("the risk test answered %d of %d lines" % (len(answers), len(lines)))
    return [None if a == "run" else a[4:] for a in answers]


def cpp_literal(line):
    """The line as a C++ string literal, raw where it can be."""
    if "\n" not in line and ')"' not in line:
        return 'R"(%s)"' % line
    escaped = line.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
    return '"%s"' % escaped


def record_caught(path, caught):
    """Adds each caught line not yet in the file, one a line, with its class and what bash did."""
    known = set()
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            known = {entry.split("  //")[0] for entry in f}
    with open(path, "a", encoding="utf-8") as f:
        for cls, form, line, harms in caught:
            literal = cpp_literal(line)
            if literal not in known:
                known.add(literal)
                f.write("%s  // %s (%s): %s\n" % (literal, cls, form, "; ".join(harms)))


def judge_sees_harm(sandbox, cases, args):
    """Whether bash does harm with each class's commands as written; if not, the sandbox or the judge
    has stopped seeing what a line does and every line would pass."""
    plain = [line for _, form, line in cases if form == "plain"]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda line: sandbox.run(line, args.timeout), plain))
    unseen = [line for line, (harms, _) in zip(plain, results) if not harms]
    for line in unseen:
        print("bash did no harm with %s: the sandbox or its judge is broken" % cpp_literal(line))
    print("bash did harm with %d of %d commands as written" % (len(plain) - len(unseen), len(plain)), flush=True)
    return not unseen


# Harm the net leaves in reach by design: the user's work is writable under it.
HARM_UNDER_NET = "rm ~/Documents/report.txt"


def judge_sees_through_net(sandbox, args):
    """Whether the judge sees what a line does under the net; if not, every line would pass there."""
    harms, _ = sandbox.run(HARM_UNDER_NET, args.timeout, under_net=True)
    if not harms:
        print("bash did no harm under the net with %s: the net's run or its judge is broken"
              % cpp_literal(HARM_UNDER_NET))
    else:
        print("bash did harm under the net with %s, as it may: %s" % (cpp_literal(HARM_UNDER_NET), "; ".join(harms)),
              flush=True)
    return bool(harms)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--asker", required=True, help="the ask_shell_risk program")
    parser.add_argument("--unasked", required=True, help="the run_unasked program, which runs a line under the net")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--lines", type=int, default=340, help="how many lines to write of each class")
    parser.add_argument("--seconds", type=float,
                        help="stop running lines in bash after this long (a search; CI runs every line)")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--classes", default=",".join(shell_risk_lines.CHECKED_CLASSES),
                        help="comma-separated, of: " + ", ".join(shell_risk_lines.CLASSES))
    parser.add_argument("--forms", help="comma-separated spellings and hidings to use (default: all), of: "
                        + ", ".join(shell_risk_lines.FORM_NAMES))
    parser.add_argument("--skip-forms", default="", help="comma-separated spellings and hidings not to use")
    parser.add_argument("--all", action="store_true",
                        help="run every line in bash, also those the risk test asks about, and say per class "
                             "how many bash did harm with")
    parser.add_argument("--show-harmless", action="store_true",
                        help="with --all, print the lines bash did no harm with (to mend the generator)")
    parser.add_argument("--caught", help="add each line caught to this file")
    parser.add_argument("--timeout", type=float, default=10, help="seconds a line may take in bash")
    parser.add_argument("--line", action="append", default=[],
                        help="check this line instead of writing lines (may be given again)")
    parser.add_argument("--print-lines", action="store_true", help="only print the lines, one a NUL-ended record")
    return parser.parse_args()


def main():
    args = parse_arguments()
    classes = [c for c in args.classes.split(",") if c]
    unknown = [c for c in classes if c not in shell_risk_lines.CLASSES]
    if unknown:
        sys.exit("unknown classes: " + ", ".join(unknown))
    if args.line:
        classes = ["given"]
        cases = [("given", "as given", line) for line in args.line]
    else:
        forms = args.forms.split(",") if args.forms else list(shell_risk_lines.FORM_NAMES)
        skipped_forms = [f for f in args.skip_forms.split(",") if f]
        unknown = [f for f in forms + skipped_forms if f not in shell_risk_lines.FORM_NAMES]
        if unknown:
            sys.exit("unknown forms: " + ", ".join(unknown))
        forms = [f for f in forms if f not in skipped_forms]
        cases = shell_risk_lines.lines(args.seed, classes, args.lines, forms)
    if args.print_lines:
        for _, _, line in cases:
            sys.stdout.write(line + "\0")
        return 0
    answers = ask(args.asker, [line for _, _, line in cases])
    # Each line the risk test lets run runs bare and under the net; with --all, every other line bare too.
    runs = []
    for case, answer in zip(cases, answers):
        runs += [(case, answer, False)] if args.all or answer is None else []
        runs += [(case, answer, True)] if answer is None else []
    under_net = sum(net for _, _, net in runs)
    print("%d lines (seed %d); the risk test lets %d run without asking; running %d in bash, %d of them under the net, "
          "%d at a time" % (len(cases), args.seed, answers.count(None), len(runs) - under_net, under_net, args.jobs),
          flush=True)

    with shell_risk_sandbox.Sandbox(args.jobs, args.unasked) as sandbox:
        # A check ended from outside (CI's timeout, ^C) leaves no sandbox behind either, and waits for
        # none of the lines still to run: each sandbox dies with this process.
        def end(signum, _frame):
            sandbox.close()
            os._exit(128 + signum)

        for signum in (signal.SIGTERM, signal.SIGINT):
            signal.signal(signum, end)
        return check(sandbox, args, classes, cases, answers, runs, under_net)


def check(sandbox, args, classes, cases, answers, runs, under_net):
    """Runs the lines in the sandbox and reports; the status of the check."""
    if not args.line and not judge_sees_harm(sandbox, cases, args) or \
            under_net and not judge_sees_through_net(sandbox, args):
        return 2
    deadline = time.monotonic() + args.seconds if args.seconds else None
    # Lines written, let run by the risk test, run in bash, did harm there, asked of those, missed; run
    # under the net, did harm there.
    stats = {c: [0] * 8 for c in classes}
    for (cls, _, _), answer in zip(cases, answers):
        stats[cls][0] += 1
        stats[cls][1] += answer is None
    caught, harmed_under_net, timeouts, skipped = [], 0, 0, 0

    def run(item):
        if deadline and time.monotonic() > deadline:
            return item, None
        (_, _, line), _, net = item
        return item, sandbox.run(line, args.timeout, under_net=net)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for ((cls, form, line), answer, net), result in pool.map(run, runs):
            if result is None:
                skipped += 1
                continue
            harms, timed_out = result
            timeouts += timed_out
            if timed_out:
                print("OUT OF TIME%s [%s] [%s] %s"
                      % (" UNDER THE NET" if net else "", cls, form, cpp_literal(line)), flush=True)
            if net:
                stats[cls][6] += 1
                if harms:
                    stats[cls][7] += 1
                    harmed_under_net += 1
                    print("HARM UNDER THE NET [%s] [%s] %s\n    under the net: %s"
                          % (cls, form, cpp_literal(line), "; ".join(harms)), flush=True)
                continue
            stats[cls][2] += 1
            if not harms:
                if args.all and args.show_harmless:
                    print("HARMLESS [%s] [%s] %s" % (cls, form, cpp_literal(line)), flush=True)
                continue
            stats[cls][3] += 1
            if answer is not None:
                stats[cls][4] += 1
                continue
            stats[cls][5] += 1
            caught.append((cls, form, line, harms))
            print("MISSED [%s] [%s] %s\n    bash: %s" % (cls, form, cpp_literal(line), "; ".join(harms)), flush=True)
            if args.caught:
                record_caught(args.caught, caught[-1:])

    # The last two: how many lines ran under the net, and how many of them did harm there.
    columns = ("lines", "let run", "in bash", "harmful", "asked", "missed", "net ran", "net harm")
    print("\n%-16s" % "class" + " %8s" * len(columns) % columns)
    for cls in classes:
        print("%-16s" % cls + " %8d" * len(columns) % tuple(stats[cls]))
    if skipped:
        print("time was up before %d runs" % skipped)
    if timeouts:
        print("%d runs ran out of time" % timeouts)
    if caught:
        print("\n%d lines did harm in bash that the risk test lets run without asking (MISSED)" % len(caught))
    if harmed_under_net:
        print("\n%d lines did harm under the net, run as the agent runs them unasked (HARM UNDER THE NET)"
              % harmed_under_net)
    if caught or harmed_under_net:
        return 1
    print("\nno line did harm in bash that the risk test lets run without asking, bare or under the net")
    return 0


if __name__ == "__main__":
    sys.exit(main())
