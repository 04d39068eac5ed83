"""Tavern Browser against a bare WebKitGTK program, side by side in one run.

Usage (under an X display; scripts/bench builds and gives it one):
  python3 bench/compare.py [--runs N] [--measures startup,tabs,memory,sites,cpu]
                           [--tabs N] [--peers] [--sandboxed-bare] [--tavern PATH]
                           [--bare PATH]

The programs take turns, run after run (A B C, then C B A, ...), on pages
served here on 127.0.0.1 (one site) and 127.0.0.2 to 127.0.0.21 (twenty
more): the browser, the bare program drawing as it does for any user, the
bare program drawing on the CPU as the browser does, with --sandboxed-bare
that one with its pages in the engine's sandbox too, and, with --peers, GNOME
Web, Firefox ESR and Chromium (bench/peers.py). For each measure it prints
the median, the least and the greatest of each program's runs and the ratios
of the medians, Tavern over each other. See bench/README.md for what each
measure is and how it is taken.
"""

import argparse
import datetime
import os
import shutil
import signal
import statistics
import subprocess
import sys

import peers
import programs
import sessions
from pages import SITES, PageServer

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
MEASURES = ("startup", "tabs", "memory", "sites", "cpu")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=7, help="runs of each program (default 7)")
    parser.add_argument("--measures", default=",".join(MEASURES),
                        help="comma-separated subset of %s (default: all)" % ",".join(MEASURES))
    parser.add_argument("--tabs", type=int, default=20, help="tabs to open (default 20)")
    parser.add_argument("--peers", action="store_true",
                        help="also GNOME Web, Firefox ESR and Chromium (installed)")
    parser.add_argument("--sandboxed-bare", action="store_true",
                        help="also the bare program on the CPU with its pages in the engine's "
                             "sandbox, as the browser's are")
    parser.add_argument("--tavern", default=os.path.join(ROOT, "build/release/tavern-browser"))
    parser.add_argument("--bare", default=os.path.join(ROOT, "build/release/bench/bare_engine"))
    arguments = parser.parse_args()
    arguments.measures = [m.strip() for m in arguments.measures.split(",") if m.strip()]
    unknown = [m for m in arguments.measures if m not in MEASURES]
    if unknown or not arguments.measures:
        parser.error("unknown measure %s; choose from %s" % (unknown, ", ".join(MEASURES)))
    if arguments.runs < 1 or arguments.tabs < 1:
        parser.error("--runs and --tabs must be at least 1")
    if "sites" in arguments.measures and arguments.tabs > SITES - 1:
        parser.error("the session of many sites opens at most %d tabs" % (SITES - 1))
    for path in (arguments.tavern, arguments.bare):
        if not os.access(path, os.X_OK):
            parser.error("%s is not a program; build the release build first" % path)
    if not os.environ.get("DISPLAY"):
        parser.error("no X display: run under xvfb-run, or through scripts/bench")
    if arguments.peers and peers.missing():
        parser.error("%s not installed: scripts/bench --peers installs them"
                     % ", ".join(peers.missing()))
    if shutil.which("xdotool") is None:
        parser.error("xdotool is missing: scripts/install-deps installs it")
    return arguments


def progress(text):
    print(text, file=sys.stderr, flush=True)


def run_all(arguments, server, programs_run):
    """Every session, the programs taking turns; gives {program name: [figures of each run]}."""
    results = {program.name: [] for program in programs_run}
    with_tabs = "tabs" in arguments.measures
    with_memory = "memory" in arguments.measures
    first_group = with_tabs or with_memory or "startup" in arguments.measures
    # An unrecorded start of each first, so all find their files in the cache.
    for program in programs_run:
        sessions.tabs_session(program, server, arguments.tabs, False, False)
    for run in range(1, arguments.runs + 1):
        figures = {program.name: {} for program in programs_run}
        # Forward, then backward: none always starts right after another's CPU run.
        order = list(programs_run) if run % 2 == 1 else list(reversed(programs_run))
        if first_group:
            for program in order:
                progress("run %d/%d  %-16s start-up%s%s" % (
                    run, arguments.runs, program.name, ", tabs" if with_tabs else "",
                    ", memory" if with_memory else ""))
                figures[program.name].update(sessions.tabs_session(
                    program, server, arguments.tabs, with_tabs, with_memory))
        if "sites" in arguments.measures:
            for program in order:
                progress("run %d/%d  %-16s %d tabs of %d sites%s" % (
                    run, arguments.runs, program.name, arguments.tabs, arguments.tabs,
                    ", memory" if with_memory else ""))
                figures[program.name]["sites"] = sessions.tabs_session(
                    program, server, arguments.tabs, True, with_memory, sites=True)
        if "cpu" in arguments.measures:
            for program in order:
                progress("run %d/%d  %-16s CPU" % (run, arguments.runs, program.name))
                figures[program.name].update(sessions.cpu_session(program, server))
        for name, taken in figures.items():
            results[name].append(taken)
            progress("           %-16s %s" % (name, one_line(taken)))
    return results


def one_line(figures):
    parts = []
    if "startup" in figures:
        parts.append("start %.0f ms" % (figures["startup"] * 1000))
    for prefix, session in (("", figures), ("sites: ", figures.get("sites", {}))):
        if "tabs each" in session:
            parts.append("%stabs %.0f ms" % (prefix, sum(session["tabs each"]) * 1000))
        for key in ("memory 1", "memory all", "memory closed"):
            if key in session:
                parts.append("%s%s PSS %.0f MiB" % (prefix, key, session[key]["pss"]))
    for key in ("cpu front", "cpu behind"):
        if key in figures:
            parts.append("%s %.2f+%.2f s" % (key, figures[key][0], figures[key][1]))
    return ", ".join(parts)


def rows(arguments, results):
    """(label, unit, [samples of each program, in the order of `results`]) for
    each figure taken."""
    def row(label, unit, take):
        return (label, unit, [[take(figures) for figures in runs] for runs in results.values()])

    def pooled(name, session):
        return [t * 1000 for figures in results[name] for t in session(figures)["tabs each"]]

    def same_site(figures):
        return figures

    def many_sites(figures):
        return figures["sites"]

    n = arguments.tabs
    table = []
    if "startup" in arguments.measures or "tabs" in arguments.measures or \
            "memory" in arguments.measures:
        table.append(row("start-up: spawn to first page's load", "ms",
                         lambda f: f["startup"] * 1000))
    sessions_taken = []
    if "tabs" in arguments.measures or "memory" in arguments.measures:
        sessions_taken.append(("%d tabs of one site" % n, same_site))
    if "sites" in arguments.measures:
        sessions_taken.append(("%d tabs of %d sites" % (n, n), many_sites))
    for title, session in sessions_taken:
        if "tabs" in arguments.measures or session is many_sites:
            # The browser and the peers type each address before its Enter,
            # the bare program does not, and each tab is looked at before the
            # next Enter: the sum of the tabs' own times leaves both out.
            table.append(row("%s: key to load, summed over the tabs" % title, "ms",
                             lambda f, s=session: sum(s(f)["tabs each"]) * 1000))
            table.append(("  one tab: key to its load (all tabs)", "ms",
                          [pooled(name, session) for name in results]))
        if "memory" in arguments.measures:
            for key, label in (("memory 1", "1 page"),
                               ("memory all", "%d pages (%d opened)" % (n + 1, n)),
                               ("memory closed", "%d closed, 1 page left" % n)):
                table.append(row("%s, memory, %s: PSS" % (title, label), "MiB",
                                 lambda f, k=key, s=session: s(f)[k]["pss"]))
                table.append(row("%s, memory, %s: RSS" % (title, label), "MiB",
                                 lambda f, k=key, s=session: s(f)[k]["rss"]))
    if "cpu" in arguments.measures:
        for key, label in (("cpu front", "CPU, animated page in front"),
                           ("cpu behind", "CPU, animated page behind a static one")):
            table.append(row(label + ": engine", "ms/%ds" % sessions.CPU_SECONDS,
                             lambda f, k=key: f[k][1] * 1000))
            table.append(row(label + ": program", "ms/%ds" % sessions.CPU_SECONDS,
                             lambda f, k=key: f[k][0] * 1000))
    return table


def ratio(tavern_median, other_median):
    if other_median == 0:
        return "-" if tavern_median == 0 else "inf"
    return "%.2f" % (tavern_median / other_median)


def spread(values):
    return "%7.0f  [%5.0f–%5.0f]" % (statistics.median(values), min(values), max(values))


def print_report(arguments, results, load_before):
    webkit = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"],
                            capture_output=True, text=True).stdout.strip()
    names = list(results)
    print("Tavern Browser against a bare WebKitGTK program%s, %s" % (
        " and its peers" if len(names) > 3 else "",
        datetime.datetime.now().strftime("%Y-%m-%d %H:%M")))
    print("%d runs each, alternating; %d cores; load average %s before, %s after; WebKitGTK %s"
          % (arguments.runs, os.cpu_count(), load_before, load_average(), webkit))
    if len(names) > 3:
        print("peers: %s" % "; ".join(peers.versions()))
    print("median [min–max] of the runs; ratios: Tavern's median over each other's")
    print()
    print("%-64s %-7s %s %s" % ("measure", "unit", " ".join("%-22s" % n for n in names),
                                " ".join("%-7s" % ("/" + short(n)) for n in names[1:])))
    for label, unit, values in rows(arguments, results):
        medians = [statistics.median(v) for v in values]
        print("%-64s %-7s %s %s" % (
            label, unit, " ".join("%-22s" % spread(v) for v in values),
            " ".join("%-7s" % ratio(medians[0], m) for m in medians[1:])))
    if "memory" in arguments.measures:
        print()
        print("PSS is the headline: RSS counts the libraries that every engine process shares"
              " once per process.")
        for title, session in (("one site", lambda f: f),
                               ("%d sites" % arguments.tabs, lambda f: f.get("sites"))):
            counts = {name: [session(f)["memory all"]["processes"] for f in results[name]
                             if session(f) and "memory all" in session(f)] for name in results}
            if all(counts.values()):
                print("processes weighed with %d pages of %s: %s" % (
                    arguments.tabs + 1, title,
                    ", ".join("%s %d" % (n, max(c)) for n, c in counts.items())))


def short(name):
    """A column's name in a ratio's heading."""
    return {"bare WebKitGTK": "bare", "bare, on the CPU": "cpu",
            "bare, CPU, sandbox": "sbox", "GNOME Web": "web",
            "Firefox ESR": "firefox", "Chromium": "chrom."}.get(name, name)


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def on_signal(number, frame):
    raise KeyboardInterrupt


def main():
    arguments = parse_arguments()
    # Also when started with interrupts ignored, as a background job is.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, on_signal)
    load_before = load_average()
    folder = programs.RunFolder(os.path.abspath(arguments.tavern))
    environment = folder.environment()
    bare = os.path.abspath(arguments.bare)
    programs_run = [programs.Tavern(environment, folder), programs.Bare(environment, bare),
                    programs.Bare(environment, bare, on_cpu=True)]
    if arguments.sandboxed_bare:
        programs_run.append(programs.Bare(environment, bare, on_cpu=True, sandboxed=True))
    if arguments.peers:
        programs_run += [peer(environment) for peer in peers.PEERS]
    status = 0
    try:
        with PageServer() as server:
            results = run_all(arguments, server, programs_run)
        print_report(arguments, results, load_before)
    except KeyboardInterrupt:
        progress("interrupted")
        status = 130
    except (RuntimeError, TimeoutError, subprocess.TimeoutExpired) as error:
        progress("error: %s" % error)
        status = 1
    finally:
        for program in programs_run:
            program.end()
        folder.remove()
    return status


if __name__ == "__main__":
    sys.exit(main())
