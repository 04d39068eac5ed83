"""What pages behind cost a game in front, and what a minimised window costs
(compare.py's measure `behind`; bench/README.md says how each is taken).

A run of one program: the 2D game (games.GAMES[0]) alone as its first page;
then 19 busy pages (busy_pages.py, every kind on each) on 127.0.0.2 to .20
opened one after another and the game opened last in front, on 127.0.0.1;
then a window of 20 pages, 19 of text and the animated page in front, the
window minimised under Openbox (started for it where no window manager runs).

Alone, under an X display, it weighs each kind of busy page in the browser:
  PYTHONPATH=tests/support:bench python3 bench/busy_behind.py PROGRAM [KIND,...]
(KIND: one of busy_pages.KINDS, or all of them on one page: `all`; each and
`all` by default), the tree's CPU over 10 s with the page in front, then behind a static page
(from 3 s after it is covered), then over the 20 s after."""

import subprocess
import time

import os
import sys

import busy_pages
import games
import peers
import processes
import programs
import sessions
from harness import xdotool
from pages import PageServer

GAME = games.GAMES[0]
BUSY_PAGES = 19
# A busy page behind costs the game at most this share of its frames alone.
FRAMES_GOAL = 0.95
MINIMISED_PAGES = 20


def run(program, server, progress):
    """The figures of one run of `program`: {"behind alone", "behind busy",
    "behind minimised"}."""
    progress("game alone")
    alone = _or_failed(lambda: sessions.game_session(program, server, GAME)[GAME.key], progress)
    progress("game, %d busy pages behind" % BUSY_PAGES)
    busy = _or_failed(lambda: _game_behind_busy(program, server), progress)
    progress("window minimised, %d pages" % MINIMISED_PAGES)
    minimised = _or_failed(lambda: _minimised(program, server), progress)
    return {"behind alone": alone, "behind busy": busy, "behind minimised": minimised}


def _or_failed(session, progress):
    """The session's figures; where it could not be taken (a page that did not
    load in time on a machine the busy pages fill), None figures and why."""
    try:
        return session()
    except (RuntimeError, TimeoutError) as error:
        progress("  failed: %s" % error)
        return {"fps": None, "cpu per frame": None, "error": str(error), "failed": True}


# Busy pages behind slow every load after them.
LOAD_TIMEOUT = 90


def _open_tabs(program, server, addresses, what):
    """Opens `addresses` in turn, each in front, waiting for each load report."""
    for k, address in enumerate(addresses, start=2):
        program.open_tab(address)
        if "/games/" not in address:
            server.wait_report(k, LOAD_TIMEOUT, "%s: %s %d" % (program.name, what, k),
                               program.alive)
        time.sleep(sessions.LOOK_SECONDS)


def _game_behind_busy(program, server):
    server.reset()
    time.sleep(sessions.QUIET_SECONDS)
    busy = [server.url("/busy", site) for site in range(2, BUSY_PAGES + 2)]
    game = server.url("/games/" + GAME.page)
    try:
        program.start(busy[0], busy[1:] + [game])
        server.wait_report(1, sessions.START_TIMEOUT, program.name + " busy page", program.alive)
        program.wait_window()
        _open_tabs(program, server, busy[1:] + [game], "busy page")
        server.wait_frames(sessions.START_TIMEOUT, "%s: %s" % (program.name, GAME.title),
                           program.alive)
        time.sleep(sessions.GAME_SETTLE_SECONDS)
        since = time.monotonic()
        own, helpers = processes.cpu_seconds_over(program.main_pid(), sessions.GAME_SECONDS,
                                                  program.helper_pids)
        until = time.monotonic()
        figures = sessions._game_figures(server.frame_reports(since, until), own + helpers, 0,
                                         until - since)
        reports = [fields for arrived, fields in server.busy_reports() if since <= arrived <= until]
        figures["busy hidden"] = sum(1 for fields in reports if fields.get("hidden") == "hidden")
        figures["busy reports"] = len(reports)
        return figures
    finally:
        program.end()


def _window_manager_running():
    """Whether a window manager runs: the root window names its check window,
    and that window is there (the name stays after the manager has gone)."""
    found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                           capture_output=True, text=True).stdout
    if "window id # " not in found:
        return False
    check = found.split("window id # ")[1].split()[0]
    return subprocess.run(["xprop", "-id", check], capture_output=True).returncode == 0


def _minimised(program, server):
    """CPU of all the program's processes over CPU_SECONDS, its window of
    MINIMISED_PAGES pages minimised; None where it would not minimise."""
    server.reset()
    manager = None
    if not _window_manager_running():
        manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 10
        while not _window_manager_running() and time.monotonic() < deadline:
            time.sleep(0.1)
    time.sleep(sessions.QUIET_SECONDS)
    pages = [server.url("/tab", site) for site in range(2, MINIMISED_PAGES + 1)]
    pages.append(server.url("/animated", MINIMISED_PAGES + 1))
    try:
        program.start(pages[0], pages[1:])
        server.wait_report(1, sessions.START_TIMEOUT, program.name + " first page",
                           program.alive)
        program.wait_window()
        _open_tabs(program, server, pages[1:], "page")
        time.sleep(sessions.CPU_SETTLE_SECONDS)
        xdotool("windowminimize", "--sync", program.window, check=False)
        state = subprocess.run(["xprop", "-id", program.window, "WM_STATE"],
                               capture_output=True, text=True).stdout
        if "Iconic" not in state:
            return None
        time.sleep(sessions.CPU_SETTLE_SECONDS)
        own, helpers = processes.cpu_seconds_over(program.main_pid(), sessions.CPU_SECONDS,
                                                  program.helper_pids)
        return own + helpers
    finally:
        program.end()
        if manager is not None:
            manager.terminate()
            manager.wait(10)


def rows(results, short):
    """compare.py's rows of this measure: (label, unit, [samples of each
    program], goal)."""
    names = list(results)

    def samples(take):
        return [[take(figures) for figures in runs] for runs in results.values()]

    def share(figures):
        alone, busy = figures["behind alone"].get("fps"), figures["behind busy"].get("fps")
        return None if not alone or busy is None else busy * 100 / alone

    def frames_goal(medians):
        if medians[0] is None:
            return "-"
        met = medians[0] >= FRAMES_GOAL * 100
        return "%s (>= %d %%)" % ("met" if met else "NOT met", FRAMES_GOAL * 100)

    def below_peers(medians):
        peer_names = [peer.name for peer in peers.PEERS]
        taken = [(medians[i], name) for i, name in enumerate(names)
                 if name in peer_names and medians[i] is not None]
        if not taken or medians[0] is None:
            return "- (no peer ran it)"
        best, best_name = min(taken)
        return "%s (< %s)" % ("met" if medians[0] < best else "NOT met", short(best_name))

    title = GAME.title
    return [
        (title + " alone: frames a second", "fps",
         samples(lambda f: f["behind alone"]["fps"]), None),
        (title + ", %d busy pages behind: frames a second" % BUSY_PAGES, "fps",
         samples(lambda f: f["behind busy"]["fps"]), None),
        ("  its frames with the pages behind, of its frames alone", "%",
         samples(share), frames_goal),
        (title + " alone: CPU per frame, all processes", "ms/frame",
         samples(lambda f: f["behind alone"]["cpu per frame"]), None),
        (title + ", %d busy pages behind: CPU per frame" % BUSY_PAGES, "ms/frame",
         samples(lambda f: f["behind busy"]["cpu per frame"]), None),
        ("window minimised, %d pages, one animated: CPU, all processes" % MINIMISED_PAGES,
         "ms/%ds" % sessions.CPU_SECONDS,
         samples(lambda f: _minimised_ms(f["behind minimised"])), below_peers),
    ]


def _minimised_ms(taken):
    return None if taken is None or isinstance(taken, dict) else taken * 1000


def one_line(figures):
    """A run's figures of this measure on one line."""
    def fps(taken):
        return "n/a" if taken["fps"] is None else "%.1f fps" % taken["fps"]
    busy = figures["behind busy"]
    minimised = _minimised_ms(figures["behind minimised"])
    return "alone %s, behind busy %s (%s of %s busy reports hidden), minimised %s" % (
        fps(figures["behind alone"]), fps(busy), busy.get("busy hidden", "-"),
        busy.get("busy reports", "-"),
        "n/a" if minimised is None else "%.0f ms" % minimised)



def _each_kind(program, server, kind):
    server.reset()
    time.sleep(sessions.QUIET_SECONDS)
    try:
        page = "/busy" if kind == "all" else "/busy/" + kind
        program.start(server.url(page, 2), [server.url("/static")])
        server.wait_report(1, sessions.START_TIMEOUT, kind, program.alive)
        program.wait_window()
        time.sleep(sessions.CPU_SETTLE_SECONDS)
        front = sum(processes.cpu_seconds_over(program.main_pid(), sessions.CPU_SECONDS,
                                               program.helper_pids))
        program.open_tab(server.url("/static"))
        server.wait_report(2, sessions.LOAD_TIMEOUT, "static page", program.alive)
        time.sleep(sessions.CPU_SETTLE_SECONDS)
        behind = sum(processes.cpu_seconds_over(program.main_pid(), sessions.CPU_SECONDS,
                                                program.helper_pids))
        later = sum(processes.cpu_seconds_over(program.main_pid(), 2 * sessions.CPU_SECONDS,
                                               program.helper_pids))
        return front, behind, later
    finally:
        program.end()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    kinds = sys.argv[2].split(",") if len(sys.argv) > 2 else busy_pages.KINDS + ("all",)
    folder = programs.RunFolder(os.path.abspath(sys.argv[1]))
    busy_pages.make_clips(print)
    try:
        with PageServer() as server:
            print("%-14s %12s %12s %16s  (ms of CPU, all processes)"
                  % ("kind", "front 10 s", "behind 10 s", "then behind 20 s"))
            for kind in kinds:
                program = programs.Tavern(folder.environment(), folder)
                front, behind, later = _each_kind(program, server, kind)
                print("%-14s %12.0f %12.0f %16.0f" % (kind, front * 1000, behind * 1000,
                                                      later * 1000), flush=True)
    finally:
        folder.remove()


if __name__ == "__main__":
    main()
