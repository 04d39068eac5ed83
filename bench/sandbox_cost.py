"""What the page sandbox costs: the browser with its page processes in the
engine's sandbox and without (WebKit's own switch that turns it off),
taking turns, through the benchmark's own sessions (sessions.py): start-up
to the first page's load, and the whole process tree's memory with one
page, with TABS+1 pages of one site and of TABS+1 sites, and after the
closes. Prints each run and the medians.

    PYTHONPATH=tests/support:bench xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \\
        python3 bench/sandbox_cost.py build/release/tavern-browser [RUNS] [TABS]
"""

import os
import statistics
import sys

import programs
import sessions
from pages import PageServer


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    tabs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    folder = programs.RunFolder(program)
    sealed = folder.environment()
    open_ = dict(sealed, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS="1")
    modes = {"sandbox": programs.Tavern(sealed, folder), "no sandbox": programs.Tavern(open_, folder)}
    results = {name: [] for name in modes}
    try:
        with PageServer() as server:
            for tavern in modes.values():  # an unrecorded start of each
                sessions.tabs_session(tavern, server, tabs, False, False)
            for run in range(1, runs + 1):
                order = list(modes.items()) if run % 2 else list(reversed(modes.items()))
                for name, tavern in order:
                    figures = sessions.tabs_session(tavern, server, tabs, True, True)
                    figures["sites"] = sessions.tabs_session(tavern, server, tabs, True, True,
                                                             sites=True)
                    results[name].append(figures)
                    print("run %d %-10s %s" % (run, name, line(figures)), flush=True)
    finally:
        folder.remove()
    print("medians of %d runs, %d+1 pages:" % (runs, tabs))
    for name, taken in results.items():
        print("  %-10s %s" % (name, line(median_of(taken))))


def line(f):
    return ("start-up %.0f ms, 1 page %.0f MiB (%d processes), %d pages of one site %.0f MiB, "
            "after closes %.0f MiB, of %d sites %.0f MiB (%d processes)" % (
                f["startup"] * 1000, f["memory 1"]["pss"], f["memory 1"]["processes"],
                len(f["tabs each"]) + 1, f["memory all"]["pss"], f["memory closed"]["pss"],
                len(f["tabs each"]) + 1, f["sites"]["memory all"]["pss"],
                f["sites"]["memory all"]["processes"]))


def median_of(taken):
    def med(take):
        return statistics.median(take(f) for f in taken)
    return {
        "startup": med(lambda f: f["startup"]),
        "memory 1": {"pss": med(lambda f: f["memory 1"]["pss"]),
                     "processes": med(lambda f: f["memory 1"]["processes"])},
        "tabs each": taken[0]["tabs each"],
        "memory all": {"pss": med(lambda f: f["memory all"]["pss"])},
        "memory closed": {"pss": med(lambda f: f["memory closed"]["pss"])},
        "sites": {"memory all": {"pss": med(lambda f: f["sites"]["memory all"]["pss"]),
                                 "processes": med(lambda f: f["sites"]["memory all"]["processes"])}},
    }


if __name__ == "__main__":
    main()
