"""What keeping the session costs: the CPU (user + system) of the browser
and all its processes over a window of SECONDS, with one page on screen, in
turns with the session kept and not (TAVERN_TEST_NO_SESSION, honoured only
by a build with TAVERN_TEST_SWITCHES). Two pages: one that animates (a
canvas drawn every frame, a CSS animation) and one that goes to a new
address of its own every second (a load, a history entry: a change of the
session each time). Prints each run, the medians, and how many times the
session file was written in the window.

    PYTHONPATH=tests/support xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \\
        python3 bench/session_cost.py PROGRAM [RUNS] [SECONDS]
"""

import glob
import os
import shutil
import statistics
import sys
import time

from harness import PageServer, RunFolder, descendants, gbk_config, wait_until

ANIMATED = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Animated</title>
<style>@keyframes spin { to { transform: rotate(360deg); } }
div { width: 200px; height: 200px; background: #c33; animation: spin 2s linear infinite; }
</style></head><body><div></div><canvas id=c width=400 height=300></canvas><script>
const g = document.getElementById("c").getContext("2d");
function frame(t) {
  g.fillStyle = "#fff"; g.fillRect(0, 0, 400, 300);
  g.fillStyle = "#36c"; g.fillRect(200 + 150 * Math.sin(t / 300), 100, 40, 40);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>"""

NAVIGATING = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Step</title></head>
<body><p>step</p><script>
const n = Number(new URLSearchParams(location.search).get("n") || 0);
setTimeout(() => location.assign("/navigating?n=" + (n + 1)), 1000);
</script></body></html>"""

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ms(pids):
    """User + system time of `pids`, in ms (those gone count nothing)."""
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return total * 1000.0 / CLOCK_TICKS


def one_run(folder, server, path, keep, seconds):
    # Each run starts as after a normal end: no session of an earlier run comes back.
    state = os.path.join(folder.home, "state", "tavern-browser")
    shutil.rmtree(state, ignore_errors=True)
    env_extra = {} if keep else {"TAVERN_TEST_NO_SESSION": "1"}
    os.environ.update(env_extra)
    try:
        program = folder.start()
    finally:
        for name in env_extra:
            os.environ.pop(name, None)
    try:
        program.wait_window()
        server.requests.clear()
        if not wait_until(lambda: server.requests, timeout=30):
            raise RuntimeError("the page did not load")
        time.sleep(5)  # the start's own work settles
        pids = [program.process.pid] + descendants(program.process.pid)
        written = set()
        before = cpu_ms(pids)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for name in glob.glob(os.path.join(state, "run-*.session")):
                try:
                    written.add(os.stat(name).st_ino)
                except OSError:
                    pass
            time.sleep(0.2)
        # Processes that started meanwhile (a new page process) count from their start.
        later = [p for p in descendants(program.process.pid) if p not in pids]
        used = cpu_ms(pids) - before + cpu_ms(later)
        return used, len(written)
    finally:
        program.kill()


def main():
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    folder = RunFolder(program)
    results = {}
    try:
        with PageServer({"/animated": ANIMATED, "/navigating": NAVIGATING}) as server:
            for path in ("/animated", "/navigating"):
                folder.write_config(gbk_config(server.url(path)))
                for run in range(1, runs + 1):
                    order = (True, False) if run % 2 else (False, True)
                    for keep in order:
                        used, writes = one_run(folder, server, path, keep, seconds)
                        results.setdefault((path, keep), []).append((used, writes))
                        print("%s run %d session %-4s cpu %6.0f ms in %.0f s, %d writes seen"
                              % (path, run, "kept" if keep else "off", used, seconds, writes),
                              flush=True)
    finally:
        folder.remove()
    print("medians of %d runs, CPU ms of all the program's processes in %.0f s:" % (runs, seconds))
    for (path, keep), taken in results.items():
        print("  %-12s session %-4s %6.0f ms [%0.f-%0.f], writes %s"
              % (path, "kept" if keep else "off", statistics.median(t[0] for t in taken),
                 min(t[0] for t in taken), max(t[0] for t in taken), [t[1] for t in taken]))


if __name__ == "__main__":
    main()
