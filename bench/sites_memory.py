"""The browser alone in compare.py's session of 20 tabs of 20 sites, for its
memory only, with where the memory of its processes goes.

  PYTHONPATH=tests/support python3 bench/sites_memory.py [--runs N] [--env NAME=VALUE]...
      [--late SECONDS] [--page PATH]

Under an X display (xvfb-run). Each run starts build/release/tavern-browser
as compare.py does (sessions.py, programs.py), opens 20 tabs on 127.0.0.2
to 127.0.0.21 and weighs the process tree as compare.py does: PSS with one
page, with 21 pages, after the closes. With 21 pages it also takes PSS by
kind of process and, over the page processes, PSS and private dirty memory
by group (page_memory.py): PSS moves with whatever else on the machine maps
the same libraries, private memory does not.
--env sets a variable in the program's environment, which its engine
processes inherit, to try an engine setting without a build. --late weighs
the 21 pages once more that many seconds after the first weighing (the
engine's own memory checks run every few seconds). --page PATH
instead starts the browser on that page of the server (/tab, /animated)
alone and prints the groups of its page process (PSS, private) 2 s after
the window is there.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import page_memory  # noqa: E402
import processes  # noqa: E402
import programs  # noqa: E402
import sessions  # noqa: E402
from harness import command_name  # noqa: E402
from pages import PageServer  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KINDS = (("program", "tavern-browser"), ("network", "WebKitNetworkPr"),
         ("page", "WebKitWebProces"), ("bwrap", "bwrap"), ("dbus proxy", "xdg-dbus-proxy"))


def kind_of(pid):
    name = command_name(pid)
    for kind, comm in KINDS:
        if name.startswith(comm):
            return kind
    return "other"


def breakdown(pids):
    """({kind: PSS KiB, "all, private": Private_Dirty KiB of all}, {group: PSS KiB
    over the page processes}, the same of Private_Dirty, page process count,
    {group: PSS KiB of the program's own process})."""
    kinds, groups, private, pages, program = {}, {}, {}, 0, {}
    for pid in pids:
        kind = kind_of(pid)
        try:
            taken = page_memory.groups_kib(pid)
            own = page_memory.groups_kib(pid, "Private_Dirty")
        except OSError:
            continue
        kinds[kind] = kinds.get(kind, 0) + sum(taken.values())
        kinds["all, private"] = kinds.get("all, private", 0) + sum(own.values())
        if kind == "page":
            page_memory.add(groups, taken)
            page_memory.add(private, own)
            pages += 1
        elif kind == "program":
            page_memory.add(program, taken)
    return kinds, groups, private, pages, program


def show_breakdown(title, kinds, groups, private, pages, program):
    print("  %s, %d page processes; PSS by kind: %s" % (title, pages, ", ".join(
        "%s %.1f" % (k, v / 1024) for k, v in sorted(kinds.items()))))

    def each(taken):
        return {g: v / max(pages, 1) for g, v in taken.items()}
    print("\n".join("  " + line for line in page_memory.table(
        [("pages", groups), ("each", each(groups)), ("private", private),
         ("each", each(private)), ("program", program)])), flush=True)


def one_page(program, server, path):
    server.reset()
    try:
        program.start(server.url(path), [])
        server.wait_report(1, sessions.START_TIMEOUT, "start-up", program.alive)
        program.wait_window()
        time.sleep(sessions.SETTLE_SECONDS)
        pages = [pid for pid in program.pids() if kind_of(pid) == "page"]
        for field, title in (("Pss", "PSS"), ("Private_Dirty", "private")):
            print("\n".join(page_memory.table(
                [("%s %d" % (path, pid), page_memory.groups_kib(pid, field)) for pid in pages],
                title)))
    finally:
        program.end()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("--page")
    parser.add_argument("--late", type=float, default=0,
                        help="also weigh the 21 pages again this many seconds later")
    parser.add_argument("--tavern", default=os.path.join(ROOT, "build/release/tavern-browser"))
    arguments = parser.parse_args()
    folder = programs.RunFolder(os.path.abspath(arguments.tavern))
    environment = folder.environment()
    for setting in arguments.env:
        name, _, value = setting.partition("=")
        environment[name] = value
    program = programs.Tavern(environment, folder)

    # The session weighs the tree three times; with 21 pages the second.
    weighed = []
    plain_weigh = sessions._weigh

    def weigh(run_program):
        figures = plain_weigh(run_program)
        if len(weighed) % 3 == 1:
            figures["breakdown"] = breakdown(run_program.pids())
            if arguments.late:
                time.sleep(arguments.late)
                figures["late"] = plain_weigh(run_program)
                figures["late"]["breakdown"] = breakdown(run_program.pids())
        weighed.append(figures)
        return figures

    sessions._weigh = weigh
    try:
        with PageServer() as server:
            if arguments.page:
                one_page(program, server, arguments.page)
                return 0
            sessions.tabs_session(program, server, 20, False, False)  # fills the file cache
            runs = []
            for run in range(arguments.runs):
                weighed.clear()
                figures = sessions.tabs_session(program, server, 20, True, True, sites=True)
                runs.append(figures)
                print("run %d: PSS 1 page %.0f, 21 pages %.0f, closed %.0f MiB; %d processes" % (
                    run + 1, figures["memory 1"]["pss"], figures["memory all"]["pss"],
                    figures["memory closed"]["pss"], figures["memory all"]["processes"]),
                    flush=True)
                shown = [("21 pages", figures["memory all"])]
                if "late" in figures["memory all"]:
                    late = figures["memory all"]["late"]
                    print("  %.0f s later: PSS %.0f MiB" % (arguments.late, late["pss"]))
                    shown.append(("%.0f s later" % arguments.late, late))
                for title, weighed_then in shown:
                    show_breakdown(title, *weighed_then["breakdown"])
            for key in ("memory 1", "memory all", "memory closed"):
                values = [figures[key]["pss"] for figures in runs]
                print("%-14s PSS median %.0f [%.0f-%.0f] MiB" % (
                    key, statistics.median(values), min(values), max(values)))
    finally:
        program.end()
        folder.remove()
    return 0


if __name__ == "__main__":
    sys.exit(main())
