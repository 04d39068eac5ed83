"""Tavern Browser against a bare WebKitGTK program, side by side in one run.

Usage (under an X display; scripts/bench builds and gives it one):
  python3 bench/compare.py [--runs N]
                           [--measures startup,tabs,memory,sites,cpu,games,sleep,restore,behind]
                           [--tabs N] [--peers] [--sandboxed-bare] [--tavern PATH]
                           [--bare PATH] [--sleep-wait MINUTES] [--sleep-minutes N]

The programs take turns, run after run (A B C, then C B A, ...), on pages
served here on 127.0.0.1 (one site) and 127.0.0.2 to 127.0.0.21 (twenty
more): the browser, the bare program drawing as it does for any user, the
bare program drawing on the CPU as the browser does, with --sandboxed-bare
that one with its pages in the engine's sandbox too, and, with --peers, GNOME
Web, Firefox ESR and Chromium (bench/peers.py). The games (bench/games.py)
are fetched from the npm registry on their first run; `behind`
(bench/busy_behind.py): a game with busy pages behind, a minimised window. For each measure it prints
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

import busy_behind
import busy_pages
import games
import peers
import programs
import sessions
import sleep_rows
from pages import SITES, PageServer

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
MEASURES = ("startup", "tabs", "memory", "sites", "cpu", "games", "sleep", "restore", "behind")
# `sleep` (its minutes a column), `restore` and `behind` (about 2 minutes a
# column) only when asked for.
DEFAULT_MEASURES = MEASURES[:-3]
# Figures shown with a decimal, by unit.
DECIMAL_UNITS = ("fps", "ms/frame", "%")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=7, help="runs of each program (default 7)")
    parser.add_argument("--measures", default=",".join(DEFAULT_MEASURES),
                        help="comma-separated subset of %s (default: all but behind)"
                        % ",".join(MEASURES))
    parser.add_argument("--tabs", type=int, default=20, help="tabs to open (default 20)")
    parser.add_argument("--peers", action="store_true",
                        help="also GNOME Web, Firefox ESR and Chromium (installed)")
    parser.add_argument("--sandboxed-bare", action="store_true",
                        help="also the bare program on the CPU with its pages in the engine's "
                             "sandbox, as the browser's are")
    parser.add_argument("--tavern", default=os.path.join(ROOT, "build/release/tavern-browser"))
    parser.add_argument("--bare", default=os.path.join(ROOT, "build/release/bench/bare_engine"))
    sleep_rows.add_arguments(parser)
    arguments = parser.parse_args()
    sleep_rows.check_arguments(parser, arguments)
    arguments.measures = [m.strip() for m in arguments.measures.split(",") if m.strip()]
    unknown = [m for m in arguments.measures if m not in MEASURES]
    if unknown or not arguments.measures:
        parser.error("unknown measure %s; choose from %s" % (unknown, ", ".join(MEASURES)))
    if arguments.runs < 1 or arguments.tabs < 1:
        parser.error("--runs and --tabs must be at least 1")
    if set(arguments.measures) & {"sites", "sleep", "restore"} and arguments.tabs > SITES - 1:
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
    # The restore's goal is reckoned from the start-up of the same run.
    first_group = with_tabs or with_memory or "startup" in arguments.measures or \
        "restore" in arguments.measures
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
        if "games" in arguments.measures:
            for game in games.GAMES:
                for program in order:
                    progress("run %d/%d  %-16s %s" % (run, arguments.runs, program.name,
                                                      game.title))
                    figures[program.name].update(sessions.game_session(program, server, game))
        sleep_rows.run(arguments, server, order, run, figures, progress)
        if "behind" in arguments.measures:
            for program in order:
                figures[program.name].update(busy_behind.run(program, server, lambda what: progress(
                    "run %d/%d  %-16s %s" % (run, arguments.runs, program.name, what))))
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
    for game in games.GAMES:
        if game.key in figures:
            taken = figures[game.key]
            if taken["fps"] is None:
                parts.append("%s: did not run (%s)" % (game.key, taken["error"] or
                                                       taken["renderer"] or "no renderer"))
            else:
                parts.append("%s %.1f fps %.1f ms/frame" % (game.key, taken["fps"],
                                                            taken["cpu per frame"]))
    parts += sleep_rows.one_line(figures)
    if "behind alone" in figures:
        parts.append(busy_behind.one_line(figures))
    return ", ".join(parts)


def rows(arguments, results):
    """(label, unit, [samples of each program, in the order of `results`], goal)
    for each figure taken; goal: None, or what gives the goal's mark from the
    medians (goal_at_least, goal_at_most_peers)."""
    def row(label, unit, take, goal=None):
        return (label, unit, [[take(figures) for figures in runs] for runs in results.values()],
                goal)

    def pooled(name, session):
        return [t * 1000 for figures in results[name] for t in session(figures)["tabs each"]]

    def same_site(figures):
        return figures

    def many_sites(figures):
        return figures["sites"]

    n = arguments.tabs
    table = []
    if set(arguments.measures) & {"startup", "tabs", "memory", "restore"}:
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
                          [pooled(name, session) for name in results], None))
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
    if "games" in arguments.measures:
        names = list(results)
        for game in games.GAMES:
            table.append(row(game.title + ": frames a second", "fps",
                             lambda f, g=game: f[g.key]["fps"],
                             goal_at_least(names, "bare, on the CPU")))
            table.append(row(game.title + ": CPU per frame, all processes", "ms/frame",
                             lambda f, g=game: f[g.key]["cpu per frame"],
                             goal_at_most_peers(names)))
            table.append(row("  of which Mesa's software rasterizer threads", "ms/frame",
                             lambda f, g=game: f[g.key]["rasterizer per frame"]))
    table += sleep_rows.rows(arguments, results)
    if "behind" in arguments.measures:
        table += busy_behind.rows(results, short)
    return table


def goal_at_least(names, other):
    """The goal: Tavern's median no lower than `other`'s."""
    def mark(medians):
        if other not in names or medians[names.index(other)] is None or medians[0] is None:
            return "-"
        met = medians[0] >= medians[names.index(other)]
        return "%s (>= %s)" % ("met" if met else "NOT met", short(other))
    return mark


def goal_at_most_peers(names):
    """The goal: Tavern's median no higher than the lowest of the peers' medians."""
    peer_names = [peer.name for peer in peers.PEERS]

    def mark(medians):
        taken = [(medians[i], name) for i, name in enumerate(names)
                 if name in peer_names and medians[i] is not None]
        if not taken or medians[0] is None:
            return "- (no peer ran it)"
        best, best_name = min(taken)
        met = medians[0] <= best
        return "%s (<= %s)" % ("met" if met else "NOT met", short(best_name))
    return mark


def ratio(tavern_median, other_median):
    if tavern_median is None or other_median is None:
        return "-"
    if other_median == 0:
        return "-" if tavern_median == 0 else "inf"
    return "%.2f" % (tavern_median / other_median)


def median(values):
    """The median of the figures taken (None: a run without the figure), or None."""
    taken = [value for value in values if value is not None]
    return statistics.median(taken) if taken else None


def spread(values, unit):
    taken = [value for value in values if value is not None]
    if not taken:
        return "%7s" % "n/a"
    form = "%7.1f  [%5.1f–%5.1f]" if unit in DECIMAL_UNITS else "%7.0f  [%5.0f–%5.0f]"
    text = form % (statistics.median(taken), min(taken), max(taken))
    # Runs where it did not run at all, noted beside the others.
    return text if len(taken) == len(values) else text + " %d n/a" % (len(values) - len(taken))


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
    table = rows(arguments, results)
    with_goals = any(goal for _, _, _, goal in table)
    print("%-64s %-8s %s %s%s" % ("measure", "unit", " ".join("%-22s" % n for n in names),
                                  " ".join("%-7s" % ("/" + short(n)) for n in names[1:]),
                                  " goal" if with_goals else ""))
    for label, unit, values, goal in table:
        medians = [median(v) for v in values]
        print("%-64s %-8s %s %s%s" % (
            label, unit, " ".join("%-22s" % spread(v, unit) for v in values),
            " ".join("%-7s" % ratio(medians[0], m) for m in medians[1:]),
            " " + goal(medians) if goal else ""))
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
    if "games" in arguments.measures:
        print()
        print_game_notes(results)


def print_game_notes(results):
    """What drew each game in each program, its page's size, and why a game did not run."""
    for game in games.GAMES:
        print("%s: %s; drawn by:" % (game.title, game.description))
        for name, runs in results.items():
            seen = []
            for figures in runs:
                taken = figures[game.key]
                drawn = taken["renderer"] or ("no WebGL offered" if taken["offered"] == "none"
                                              else "no renderer")
                note = "%s, page %s" % (drawn, taken["size"])
                if taken["error"]:
                    note += ", error: " + taken["error"]
                if note not in seen:
                    seen.append(note)
            print("  %-22s %s" % (name, "; ".join(seen)))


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
        if "games" in arguments.measures or "behind" in arguments.measures:
            games.fetch(progress)
        if "behind" in arguments.measures:
            busy_pages.make_clips(progress)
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
