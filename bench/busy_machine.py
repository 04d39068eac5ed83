"""Whether a busy machine makes a healthy page read hung. The real program
shows one page in front while LOOPS busy loops a core (shell loops of this
script's own session, so they share the program's share of the processor)
run for MINUTES; the status bar is read from the screen every half second
and each time it turns to the hang's text is counted. Then a page that runs
`while (true) {}` is timed from the request it makes just before it spins
to the status bar saying so, quiet and under the same load.

The status bar's text is told from the screen: the strip at the window's
bottom, as the hang's page leaves it once said, is the picture looked for.

    PYTHONPATH=tests/support xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \\
        python3 bench/busy_machine.py PROGRAM [MINUTES] [LOOPS] [SPIN_RUNS]
"""

import os
import subprocess
import sys
import time

from harness import PageServer, RunFolder, gbk_config, wait_until, xdotool

LIGHT = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Light</title>
<style>@keyframes turn { to { transform: rotate(360deg); } }
div { width: 80px; height: 80px; background: #c33; animation: turn 3s linear infinite; }
</style></head><body><div></div><canvas id=c width=400 height=300></canvas><p id=t>0</p><script>
const g = document.getElementById("c").getContext("2d");
function frame(t) {
  g.fillStyle = "#fff"; g.fillRect(0, 0, 400, 300);
  g.fillStyle = "#36c"; g.fillRect(200 + 150 * Math.sin(t / 300), 100, 40, 40);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
let n = 0;
setInterval(() => { document.getElementById("t").textContent = ++n; }, 1000);
addEventListener("load", () => fetch("/loaded"));
</script></body></html>"""

SPIN = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Spin</title></head>
<body><p>spins</p><script>
addEventListener("load", () => setTimeout(() => {
  const request = new XMLHttpRequest();
  request.open("GET", "/spinning", false);
  request.send();
  while (true) {}
}, 2000));
</script></body></html>"""

STRIP = 22  # rows at the window's bottom: the status bar


class Server(PageServer):
    def __init__(self):
        super().__init__({"/light": LIGHT, "/spin": SPIN, "/loaded": "", "/spinning": ""})
        self.times = {}

    def respond(self, path, query):
        self.times.setdefault(path, time.monotonic())
        return super().respond(path, query)


def status_strip(window):
    """The pixels of the status bar of `window` (an X window id)."""
    geometry = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in geometry.splitlines())
    x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    crop = "%dx%d+%d+%d" % (w // 2, STRIP, x, y + h - STRIP)
    return subprocess.run(["import", "-silent", "-window", "root", "-crop", crop, "rgb:-"],
                          capture_output=True, timeout=60).stdout


def start_loops(count):
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def stop_loops(loops):
    for loop in loops:
        loop.kill()
        loop.wait()


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def start(folder, server, path):
    folder.write_config(gbk_config(server.url(path)))
    server.times.clear()
    server.requests.clear()
    program = folder.start()
    window = program.wait_window()
    return program, window


def time_to_hang(folder, server, loops, known=None):
    """Seconds from the spinning page's last request to the status bar's
    change; and the strip then, the hang's picture."""
    running = start_loops(loops)
    program, window = start(folder, server, "/spin")
    try:
        if not server.wait_for("/spinning", timeout=600):
            raise RuntimeError("the page never spun")
        spun = server.times["/spinning"]
        before = status_strip(window)
        while True:
            strip = status_strip(window)
            if (known is None and strip != before) or (known is not None and strip == known):
                return time.monotonic() - spun, strip
            if time.monotonic() - spun > 600:
                return None, None
            time.sleep(0.1)
    finally:
        program.kill()
        stop_loops(running)


def healthy(folder, server, loops, minutes, hung):
    """Times the hang was said, and seconds it showed, over `minutes`."""
    program, window = start(folder, server, "/light")
    try:
        if not server.wait_for("/loaded", timeout=120):
            raise RuntimeError("the page never loaded")
        time.sleep(2)
        running = start_loops(loops)
        said, shown, was = 0, 0.0, False
        end = time.monotonic() + minutes * 60
        last = time.monotonic()
        loads = []
        while time.monotonic() < end:
            now_hung = status_strip(window) == hung
            now = time.monotonic()
            if was:
                shown += now - last
            if now_hung and not was:
                said += 1
                print("  said hung at %.0f s" % (minutes * 60 - (end - now)), flush=True)
            was, last = now_hung, now
            if len(loads) < (minutes * 60 - (end - now)) / 60:
                loads.append(load())
            time.sleep(0.5)
        stop_loops(running)
        return said, shown, loads
    finally:
        program.kill()


def main():
    program = sys.argv[1]
    minutes = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    per_core = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    spin_runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    loops = per_core * os.cpu_count()
    folder = RunFolder(program)
    with Server() as server:
        print("load before: %s" % load(), flush=True)
        seconds, hung = time_to_hang(folder, server, 0)
        if hung is None:
            raise RuntimeError("the spinning page was never said hung")
        quiet = [seconds]
        for _ in range(spin_runs - 1):
            quiet.append(time_to_hang(folder, server, 0, hung)[0])
        print("while (true), quiet: %s s (load %s)" % (
            ", ".join("%.1f" % s for s in quiet), load()), flush=True)
        loaded = []
        for _ in range(spin_runs):
            loaded.append(time_to_hang(folder, server, loops, hung)[0])
            print("  loaded run: %s (load %s)" % (loaded[-1], load()), flush=True)
        print("while (true), %d loops: %s s" % (
            loops, ", ".join("never" if s is None else "%.1f" % s for s in loaded)), flush=True)
        said, shown, loads = healthy(folder, server, loops, minutes, hung)
        print("healthy page, %d loops, %.0f min: said hung %d times, %.0f s in all; "
              "load each minute %s" % (loops, minutes, said, shown, " ".join(loads)), flush=True)
    folder.remove()


if __name__ == "__main__":
    main()
