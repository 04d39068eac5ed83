"""compare.py's rows of pages that sleep: `sleep` (many sites open, then
minutes with one shown: the memory) and `restore` (the browser killed with
many sites open and started again: its shown page's load, its memory).

sleep: the home page and `tabs` tabs of as many sites (127.0.0.2 and up)
opened as in the session of many sites, the last one shown; then
--sleep-wait minutes without a key, the tree weighed every 30 s; its PSS at
the end is the row. The browser gets --sleep-minutes as `sleep_minutes` in
its config.ini; the peers keep their own defaults.

restore: the browser's home page and `tabs` tabs of as many sites, the last
one shown; once its session file holds the last page, the browser is killed
(SIGKILL, its page processes left to end by themselves as after a crash)
and started again from its folder. The row: from the spawn to both of its
start's loads, the home page's and the page brought back shown (each page
reports its load; those brought back asleep load nothing); then PSS 30 s
later. The browser only: the peers' restores are not driven here.
"""

import glob
import os
import signal
import time

import processes
import programs
import sessions
from harness import alive

# How often the tree is weighed while the pages wait.
WEIGH_EVERY_SECONDS = 30
# After the restore's loads, before it is weighed.
RESTORE_WEIGH_SECONDS = 30
# For the session file to hold the last page, and for the killed run's
# processes to end.
KEPT_TIMEOUT = 30
ENDED_TIMEOUT = 20

SLEEP_GOAL_MIB = 300
RESTORE_GOAL_RATIO = 1.2


def add_arguments(parser):
    parser.add_argument("--sleep-wait", type=float, default=10,
                        help="sleep: minutes with one page shown before the weighing (default 10)")
    parser.add_argument("--sleep-minutes", type=int, default=10,
                        help="sleep: the browser's sleep_minutes (default 10, its default)")


def check_arguments(parser, arguments):
    if arguments.sleep_wait < 0 or arguments.sleep_minutes < 0:
        parser.error("--sleep-wait and --sleep-minutes must not be negative")


def run(arguments, server, order, run_number, figures, progress):
    """Takes the sleep and restore rows, as asked, of one run of each program in `order`."""
    if "sleep" in arguments.measures:
        # The bare programs keep every page: what they weigh is the 21
        # pages' row of the session of many sites.
        for program in order:
            if isinstance(program, programs.Bare):
                continue
            progress("run %d/%d  %-16s %d sites, then %g minutes with one shown" % (
                run_number, arguments.runs, program.name, arguments.tabs, arguments.sleep_wait))
            # A column that fails reads n/a: the others' minutes are not lost.
            try:
                figures[program.name]["sleep"] = sleep_session(
                    program, server, arguments.tabs, arguments.sleep_wait * 60,
                    arguments.sleep_minutes)
            except (RuntimeError, TimeoutError) as error:
                progress("           %-16s failed: %s" % (program.name, error))
    if "restore" in arguments.measures:
        for program in order:
            if isinstance(program, programs.Tavern):
                progress("run %d/%d  %-16s a restore of %d sites" % (
                    run_number, arguments.runs, program.name, arguments.tabs))
                figures[program.name]["restore"] = restore_session(program, server,
                                                                   arguments.tabs)


def _open_sites(program, server, tabs, what):
    """The home page (site 1) and `tabs` tabs of sites 2 and up, each loaded."""
    addresses = [server.url("/tab", k + 1) for k in range(1, tabs + 1)]
    program.start(server.url("/tab"), addresses)
    server.wait_report(1, sessions.START_TIMEOUT, program.name + " " + what, program.alive)
    program.wait_window()
    time.sleep(sessions.SETTLE_SECONDS)
    for k in range(1, tabs + 1):
        program.open_tab(addresses[k - 1])
        server.wait_report(k + 1, sessions.LOAD_TIMEOUT,
                           "%s %s: tab %d of %d" % (program.name, what, k, tabs), program.alive)
        time.sleep(sessions.LOOK_SECONDS)
    return addresses


def _weigh(program):
    """sessions' weighing, and the browser's page processes (None for a peer)."""
    figures = sessions._weigh(program)
    figures["pages"] = (processes.web_process_count(program.main_pid())
                        if isinstance(program, programs.Tavern) else None)
    return figures


def sleep_session(program, server, tabs, wait_seconds, sleep_minutes):
    """{"opened": weighed once the tabs are open, "after": weighed `wait_seconds`
    later, "timeline": [(seconds, PSS MiB, page processes)]}."""
    server.reset()
    time.sleep(sessions.QUIET_SECONDS)
    tavern = isinstance(program, programs.Tavern)
    if tavern:
        program.sleep_minutes = sleep_minutes
    try:
        _open_sites(program, server, tabs, "sleep")
        time.sleep(sessions.SETTLE_SECONDS)
        opened = _weigh(program)
        since = time.monotonic()
        timeline = []
        while True:
            left = wait_seconds - (time.monotonic() - since)
            if left <= 0:
                break
            time.sleep(min(WEIGH_EVERY_SECONDS, left))
            if not program.alive():
                raise RuntimeError("%s ended while its pages waited" % program.name)
            taken = _weigh(program)
            timeline.append((time.monotonic() - since, taken["pss"], taken["pages"]))
        return {"opened": opened, "after": _weigh(program), "timeline": timeline}
    finally:
        if tavern:
            program.sleep_minutes = None
        program.end()


def _session_holds(program, address):
    needle = address.encode()
    for name in glob.glob(os.path.join(program.state_folder, "run-*.session")):
        try:
            with open(name, "rb") as f:
                if needle in f.read():
                    return True
        except OSError:
            pass
    return False


def restore_session(program, server, tabs):
    """{"loaded": seconds from the spawn to both loads, "memory": weighed
    RESTORE_WEIGH_SECONDS later, "loads": the loads reported by then}."""
    server.reset()
    time.sleep(sessions.QUIET_SECONDS)
    try:
        addresses = _open_sites(program, server, tabs, "restore")
        deadline = time.monotonic() + KEPT_TIMEOUT
        while not _session_holds(program, addresses[-1]):
            if time.monotonic() > deadline:
                raise TimeoutError("%s: the session file did not come to hold the last tab"
                                   % program.name)
            time.sleep(0.1)
        killed = program.pids()
        program.process.send_signal(signal.SIGKILL)
        program.process.wait()
        # Its page and network processes see it gone and end.
        deadline = time.monotonic() + ENDED_TIMEOUT
        while any(alive(pid) for pid in killed[1:]):
            if time.monotonic() > deadline:
                break
            time.sleep(0.1)
        program.end()

        server.reset()
        time.sleep(sessions.QUIET_SECONDS)
        program.keep_session = True
        spawned = program.start(server.url("/tab"), [])
        loaded = server.wait_report(2, sessions.START_TIMEOUT,
                                    program.name + " restore: the shown page", program.alive)
        program.wait_window()
        time.sleep(RESTORE_WEIGH_SECONDS)
        return {"loaded": loaded - spawned, "memory": _weigh(program),
                "loads": server.reports()}
    finally:
        program.keep_session = False
        program.end()


def one_line(figures):
    parts = []
    if "sleep" in figures:
        taken = figures["sleep"]
        parts.append("sleep: PSS %.0f MiB opened, %.0f after" % (
            taken["opened"]["pss"], taken["after"]["pss"]))
        if taken["after"]["pages"] is not None:
            parts.append("%d page processes at the end" % taken["after"]["pages"])
        parts.append("weighed at " + " ".join(
            "%.0fs:%.0f%s" % (seconds, pss, "" if pages is None else "/%d" % pages)
            for seconds, pss, pages in taken["timeline"]))
    if "restore" in figures:
        taken = figures["restore"]
        parts.append("restore %.0f ms, PSS %.0f MiB, %d loads" % (
            taken["loaded"] * 1000, taken["memory"]["pss"], taken["loads"]))
    return parts


def rows(arguments, results):
    """compare.py's rows (label, unit, samples by program, goal) of the figures taken."""
    names = list(results)

    def row(label, unit, key, take, goal=None):
        return (label, unit, [[take(figures[key]) if key in figures else None
                               for figures in runs] for runs in results.values()], goal)

    table = []
    n = arguments.tabs
    if "sleep" in arguments.measures:
        title = "%d tabs of %d sites, then %g min with one shown" % (n, n, arguments.sleep_wait)
        table.append(row(title + ": PSS", "MiB", "sleep", lambda t: t["after"]["pss"],
                         _sleep_goal(names)))
        table.append(row("  PSS once the tabs were open", "MiB", "sleep",
                         lambda t: t["opened"]["pss"]))
        table.append(row("  page processes at the end (the browser's)", "", "sleep",
                         lambda t: t["after"]["pages"]))
    if "restore" in arguments.measures:
        starts = [figures.get("startup") for figures in results[names[0]]]
        table.append(row("a restore of %d sites: spawn to the shown page's load" % (n + 1), "ms",
                         "restore", lambda t: t["loaded"] * 1000, _restore_goal(starts)))
        table.append(row("  PSS %d s after" % RESTORE_WEIGH_SECONDS, "MiB", "restore",
                         lambda t: t["memory"]["pss"]))
    return table


def _median(values):
    taken = sorted(v for v in values if v is not None)
    if not taken:
        return None
    middle = len(taken) // 2
    return taken[middle] if len(taken) % 2 else (taken[middle - 1] + taken[middle]) / 2


def _sleep_goal(names):
    """At most SLEEP_GOAL_MIB and below every peer that ran it."""
    def mark(medians):
        if medians[0] is None:
            return "-"
        others = [m for name, m in zip(names[1:], medians[1:])
                  if m is not None and not name.startswith("bare")]
        met = medians[0] <= SLEEP_GOAL_MIB and all(medians[0] < m for m in others)
        return "%s (<= %d, < %s)" % ("met" if met else "NOT met", SLEEP_GOAL_MIB,
                                      "each peer" if others else "no peer ran")
    return mark


def _restore_goal(starts):
    """Within RESTORE_GOAL_RATIO of the browser's start-up median of the same run."""
    def mark(medians):
        start = _median(starts)
        if medians[0] is None or start is None:
            return "-"
        met = medians[0] <= RESTORE_GOAL_RATIO * start * 1000
        return "%s (<= %.1f x start %.0f ms)" % ("met" if met else "NOT met",
                                                RESTORE_GOAL_RATIO, start * 1000)
    return mark
