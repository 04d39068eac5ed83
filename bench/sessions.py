"""One run of one program for each group of measures: start it, drive it,
take the figures, end it."""

import time

import processes

START_TIMEOUT = 60
LOAD_TIMEOUT = 30
RELEASE_TIMEOUT = 20
SETTLE_SECONDS = 2
RELEASE_SETTLE_SECONDS = 3
CPU_SETTLE_SECONDS = 3
CPU_SECONDS = 10
# A game is shown this long before its frames and CPU time are taken over
# GAME_SECONDS: its shaders built, its first frames drawn.
GAME_SETTLE_SECONDS = 3
GAME_SECONDS = 10
# Mesa's software rasterizer names its threads so: the work a GPU would do.
RASTERIZER_THREADS = "llvmpipe"
# Before each start, for what the last program left behind (its processes
# being reaped, the X server catching up) to be done.
QUIET_SECONDS = 2
# After each tab's load, before the next Enter, as a user looks at a page
# before opening the next: a tab covered within moments of its load may
# never have been drawn, and then holds none of a drawn page's memory.
LOOK_SECONDS = 0.3


def _weigh(program):
    rss, pss = processes.memory_kib(program.pids())
    return {"rss": rss / 1024, "pss": pss / 1024, "processes": len(program.pids())}


def tabs_session(program, server, tabs, with_tabs, with_memory, sites=False):
    """Start-up to the first page's load; then, as asked, `tabs` tabs opened one
    after another and the memory with one page, with all, and after closing
    all but one. The tabs show the first page's site, or with `sites` each a
    site of its own."""
    figures = {}
    server.reset()
    time.sleep(QUIET_SECONDS)
    addresses = [server.url("/tab", k + 1 if sites else 1) for k in range(1, tabs + 1)]
    try:
        spawned = program.start(server.url("/tab"), addresses)
        loaded = server.wait_report(1, START_TIMEOUT, program.name + " start-up", program.alive)
        figures["startup"] = loaded - spawned
        if not (with_tabs or with_memory):
            return figures
        program.wait_window()
        time.sleep(SETTLE_SECONDS)
        if with_memory:
            figures["memory 1"] = _weigh(program)

        per_tab = []
        for k in range(1, tabs + 1):
            sent = program.open_tab(addresses[k - 1])
            loaded = server.wait_report(k + 1, LOAD_TIMEOUT,
                                        "%s: tab %d of %d" % (program.name, k, tabs),
                                        program.alive)
            per_tab.append(loaded - sent)
            time.sleep(LOOK_SECONDS)
        figures["tabs each"] = per_tab
        if not with_memory:
            return figures

        time.sleep(SETTLE_SECONDS)
        figures["memory all"] = _weigh(program)
        # Close every tab opened above; the first page stays.
        for _ in range(tabs):
            program.close_front_tab()
        program.wait_released(1, RELEASE_TIMEOUT)
        time.sleep(RELEASE_SETTLE_SECONDS)
        figures["memory closed"] = _weigh(program)
        return figures
    finally:
        program.end()


def cpu_session(program, server):
    """CPU over CPU_SECONDS with the animated page in front, then behind a static page."""
    figures = {}
    server.reset()
    time.sleep(QUIET_SECONDS)
    try:
        program.start(server.url("/animated"), [server.url("/static")])
        server.wait_report(1, START_TIMEOUT, program.name + " animated page", program.alive)
        program.wait_window()
        time.sleep(CPU_SETTLE_SECONDS)
        figures["cpu front"] = processes.cpu_seconds_over(program.main_pid(), CPU_SECONDS,
                                                        program.helper_pids)
        program.open_tab(server.url("/static"))
        server.wait_report(2, LOAD_TIMEOUT, program.name + " static page", program.alive)
        time.sleep(CPU_SETTLE_SECONDS)
        figures["cpu behind"] = processes.cpu_seconds_over(program.main_pid(), CPU_SECONDS,
                                                        program.helper_pids)
        return figures
    finally:
        program.end()



def game_session(program, server, game):
    """Frames a second and CPU time of all the program's processes (per frame)
    over GAME_SECONDS with `game` (games.GAMES) in front, as its first page."""
    server.reset()
    time.sleep(QUIET_SECONDS)
    try:
        program.start(server.url("/games/" + game.page), [])
        server.wait_frames(START_TIMEOUT, "%s: %s" % (program.name, game.title), program.alive)
        program.wait_window()
        time.sleep(GAME_SETTLE_SECONDS)
        rasterizer_before = processes.thread_ticks(program.pids(), RASTERIZER_THREADS)
        since = time.monotonic()
        own, helpers = processes.cpu_seconds_over(program.main_pid(), GAME_SECONDS,
                                                  program.helper_pids)
        until = time.monotonic()
        rasterizer_after = processes.thread_ticks(program.pids(), RASTERIZER_THREADS)
        return {game.key: _game_figures(server.frame_reports(since, until), own + helpers,
                                        sum(after - rasterizer_before.get(tid, 0)
                                            for tid, after in rasterizer_after.items())
                                        / processes.CLOCK_TICKS,
                                        until - since)}
    finally:
        program.end()


def _game_figures(reports, cpu, rasterizer, seconds):
    """A game's figures from its frame reports over `seconds` and the CPU
    seconds spent meanwhile; frames a second and per frame figures are None
    where the game did not run (no WebGL, a script error)."""
    last = reports[-1][1] if reports else {}
    figures = {"renderer": last.get("renderer", ""), "offered": last.get("offered", ""),
               "size": last.get("size", ""),
               "error": last.get("error", ""), "cpu": cpu, "fps": None,
               "cpu per frame": None, "rasterizer per frame": None}
    if len(reports) < 2 or not figures["renderer"].startswith("WebGL") or figures["error"]:
        return figures
    first = reports[0][1]
    frames = int(last["frames"]) - int(first["frames"])
    fps = frames / ((float(last["ms"]) - float(first["ms"])) / 1000)
    figures["fps"] = fps
    if fps > 0:
        figures["cpu per frame"] = cpu * 1000 / (fps * seconds)
        figures["rasterizer per frame"] = rasterizer * 1000 / (fps * seconds)
    return figures
