"""The pages the benchmarks load, served on 127.0.0.1 and, as other sites,
on 127.0.0.2 to 127.0.0.(SITES), all on one port.

Every page is numbered as it is served (0, 1, 2... since the last reset)
and reports its own load event by asking for /loaded?tab=<number>. The
server notes the time each report arrives, so loads are timed from outside
the programs. The game pages (bench/games.py) report their frames on
/frames, noted the same way.
"""

import http.server
import threading
import time
import urllib.parse

import busy_pages
import games
import harness

_TEXT = "欢迎来到酒馆。" * 200

_REPORT = '<script>addEventListener("load", () => fetch("/loaded?tab=%(n)d"))</script>'

# A plain page of text, like a community's front page.
_TAB = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>酒馆社区 %(n)d</title></head>'
        '<body><h1>酒馆社区</h1><p>' + _TEXT + '</p>' + _REPORT + '</body></html>')

# Nothing moves: the page shown in front of the animated one.
_STATIC = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>静态 %(n)d</title></head>'
           '<body><h1>静态页面</h1><p>' + _TEXT[:400] + '</p>' + _REPORT + '</body></html>')

# Keeps the engine busy for as long as it draws the page: a CSS animation,
# a canvas redrawn on every animation frame, and a text changed by a timer.
_ANIMATED = '''<!DOCTYPE html><html><head><meta charset="utf-8"><title>动画 %(n)d</title>
<style>
#spinner { width: 120px; height: 120px; margin: 20px; background: #b33;
           animation: spin 1s linear infinite; }
@keyframes spin { to { transform: rotate(360deg); } }
</style></head><body>
<div id="spinner"></div>
<canvas id="canvas" width="600" height="200"></canvas>
<p id="ticks">0</p>
<script>
const context = document.getElementById("canvas").getContext("2d");
let frames = 0;
function draw(now) {
  frames++;
  context.fillStyle = "#fff";
  context.fillRect(0, 0, 600, 200);
  context.fillStyle = "#36c";
  context.fillRect((now / 4) %% 560, 40 + 40 * Math.sin(now / 300), 40, 80);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
let ticks = 0;
setInterval(() => {
  ticks++;
  document.getElementById("ticks").textContent = "timer " + ticks + ", frames " + frames;
}, 50);
</script>''' + _REPORT + '</body></html>'

PAGES = {"/tab": _TAB, "/static": _STATIC, "/animated": _ANIMATED}
PAGES.update(busy_pages.PAGES)

# Loopback addresses served: 127.0.0.1 and 20 more, one site each.
SITES = 21


class PageServer(harness.PageServer):
    """Serves PAGES, numbering each page served, and times the load reports."""

    def __init__(self):
        super().__init__()
        self._lock = threading.Condition()
        self._served = 0
        self._reports = []  # (monotonic time, tab number)
        self._frame_reports = []  # (monotonic time, {field: value})
        self._files = games.files()
        self._files.update(busy_pages.files())
        self._busy_reports = []  # (monotonic time, {field: value})
        # The other sites: the same pages on 127.0.0.2 and up, at the same port.
        port = self.httpd.server_address[1]
        self._other_sites = [
            http.server.ThreadingHTTPServer(("127.0.0.%d" % site, port),
                                            self.httpd.RequestHandlerClass)
            for site in range(2, SITES + 1)]
        for httpd in self._other_sites:
            httpd.daemon_threads = True

    def url(self, path="/", site=1):
        """The address of `path` on site `site`, that is on host 127.0.0.<site>."""
        return "http://127.0.0.%d:%d%s" % (site, self.httpd.server_address[1], path)

    def __enter__(self):
        for httpd in self._other_sites:
            threading.Thread(target=httpd.serve_forever, daemon=True).start()
        return super().__enter__()

    def __exit__(self, *exc):
        for httpd in self._other_sites:
            httpd.shutdown()
            httpd.server_close()
        return super().__exit__(*exc)

    def respond(self, path, query):
        if path == "/loaded":
            self._note_report(time.monotonic(), query)
            return "text/plain", b""
        if path == "/frames":
            self._note_frames(time.monotonic(), query)
            return "text/plain", b""
        if path == "/busy-report":
            with self._lock:
                self._busy_reports.append(
                    (time.monotonic(), dict(urllib.parse.parse_qsl(query))))
            return "text/plain", b""
        if path in PAGES:
            return ("text/html; charset=utf-8",
                    (PAGES[path] % {"n": self._next_number()}).encode("utf-8"))
        if path in self._files:
            with open(self._files[path], "rb") as f:
                return games.content_type(path), f.read()
        return None

    def reset(self):
        """Numbers pages from 0 again and forgets the reports."""
        with self._lock:
            self._served = 0
            self._reports = []
            self._frame_reports = []
            self._busy_reports = []

    def reports(self):
        """How many load reports have arrived since the last reset."""
        with self._lock:
            return len(self._reports)

    def wait_report(self, count, timeout, what, alive=lambda: True):
        """Waits for the `count`-th report and gives its arrival time; raises on timeout."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while len(self._reports) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("%s: no page load reported within %.0f s" % (what, timeout))
                if not alive():
                    raise RuntimeError("%s: the program ended" % what)
                self._lock.wait(min(left, 0.1))
            return self._reports[count - 1][0]

    def wait_frames(self, timeout, what, alive=lambda: True):
        """Waits for a game page's first frame report and gives its fields;
        raises on timeout."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while not self._frame_reports:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("%s: no frames reported within %.0f s" % (what, timeout))
                if not alive():
                    raise RuntimeError("%s: the program ended" % what)
                self._lock.wait(min(left, 0.1))
            return self._frame_reports[0][1]

    def frame_reports(self, since, until):
        """The frame reports that arrived between monotonic times `since` and
        `until`, oldest first, as (arrival, {field: value})."""
        with self._lock:
            return [report for report in self._frame_reports if since <= report[0] <= until]

    def busy_reports(self):
        """The busy pages' reports since the last reset, oldest first, as
        (arrival, {field: value})."""
        with self._lock:
            return list(self._busy_reports)

    def _next_number(self):
        with self._lock:
            number = self._served
            self._served += 1
            return number

    def _note_report(self, arrived, query):
        tab = query.split("=", 1)[1] if "=" in query else ""
        with self._lock:
            self._reports.append((arrived, tab))
            self._lock.notify_all()

    def _note_frames(self, arrived, query):
        fields = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
        with self._lock:
            self._frame_reports.append((arrived, fields))
            self._lock.notify_all()
