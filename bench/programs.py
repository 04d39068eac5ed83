"""The program under test and the bare engine, driven from outside through the X server
the way a user drives them: keys and mouse clicks sent with xdotool."""

import os
import shutil
import subprocess
import tempfile
import time

import processes
from harness import RunFolder, gbk_config, search, xdotool  # noqa: F401

WINDOW_TIMEOUT = 30
POPUP_TIMEOUT = 5

# The browser's window has a fixed layout: under the menu bar, the toolbar
# (32 pixels), then the tab strip (24 pixels). A point well inside the
# strip's first tab, past the scroll arrow shown once the tabs overflow.
MENU_BAR_HEIGHT = 24
TAB_STRIP_POINT = (60, MENU_BAR_HEIGHT + 32 + 12)


class Program:
    """One run of a program in a session of its own, so that it and all its
    engine processes can be ended together."""

    name = ""
    window_title = ""

    def __init__(self, environment):
        self.environment = environment
        self.process = None
        self.window = None
        self._log = None

    def command(self, first_address, new_tab_addresses):
        raise NotImplementedError

    def start(self, first_address, new_tab_addresses):
        """Starts the program on `first_address`, to open `new_tab_addresses`
        in turn in new tabs; gives the time of the spawn."""
        self._log = tempfile.TemporaryFile()
        command = self.command(first_address, new_tab_addresses)
        started = time.monotonic()
        self.process = subprocess.Popen(command, cwd="/", env=self.environment,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self._log, start_new_session=True)
        self.window = None
        return started

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def pids(self):
        """The program and all its engine processes."""
        return [self.process.pid] + processes.descendants(self.process.pid)

    def main_pid(self):
        """The process that holds the window."""
        return self.process.pid

    def helper_pids(self):
        """Every process the program started (engine, network, pages)."""
        return processes.descendants(self.process.pid)

    def wait_released(self, pages, timeout):
        """Waits until only `pages` page processes are left."""
        deadline = time.monotonic() + timeout
        while processes.web_process_count(self.process.pid) > pages:
            if time.monotonic() > deadline:
                raise TimeoutError("%s: %d page processes still run %d s after the tabs closed"
                                   % (self.name, processes.web_process_count(self.process.pid),
                                      timeout))
            time.sleep(0.1)

    def wait_window(self):
        """Waits for the program's window and gives it the keyboard focus."""
        deadline = time.monotonic() + WINDOW_TIMEOUT
        while time.monotonic() < deadline:
            if not self.alive():
                raise RuntimeError("%s ended early: %s" % (self.name, self.stderr()[-2000:]))
            ids = self._visible_windows()
            if ids:
                self.window = ids[0]
                xdotool("windowfocus", "--sync", self.window, check=False)
                return
            time.sleep(0.05)
        raise TimeoutError("%s: no window within %d s" % (self.name, WINDOW_TIMEOUT))

    def key(self, *keys):
        xdotool("key", "--clearmodifiers", *keys)

    def open_tab(self, address):
        """Opens `address` in a new tab in front; gives the time its last key was sent."""
        raise NotImplementedError

    def close_front_tab(self):
        """Closes the tab in front, as a user would."""
        raise NotImplementedError

    def end(self):
        """Ends the program and every process it started (idempotent)."""
        if self.process is None:
            return
        process, self.process = self.process, None
        try:
            processes.end_tree(process, process.pid)
        finally:
            self._log.close()

    def stderr(self):
        self._log.seek(0)
        return self._log.read().decode("utf-8", "replace")

    def _visible_windows(self):
        return search("--onlyvisible", "--pid", str(self.process.pid), "--name",
                      self.window_title)


class Tavern(Program):
    """The browser, from a folder of its own with a config.ini naming the first page."""

    name = "tavern-browser"
    window_title = "酒馆浏览器"

    def __init__(self, environment, folder):
        super().__init__(environment)
        self.folder = folder
        self.shown_address = None
        # config.ini's sleep_minutes when set, else none written (the default).
        self.sleep_minutes = None
        # The next start finds the pages the last run kept, as after a crash.
        self.keep_session = False

    @property
    def state_folder(self):
        return os.path.join(self.folder.home, "state", "tavern-browser")

    def command(self, first_address, new_tab_addresses):
        # The home page comes from config.ini beside the program.
        config = gbk_config(first_address)
        if self.sleep_minutes is not None:
            config += ("[内存]\r\nsleep_minutes=%d\r\n" % self.sleep_minutes).encode("gbk")
        self.folder.write_config(config)
        # Each start is as after a normal end: the runs the benchmark ends
        # with a kill would otherwise bring their pages back at the next.
        if not self.keep_session:
            shutil.rmtree(self.state_folder, ignore_errors=True)
        self.shown_address = first_address
        return [self.folder.program]

    def open_tab(self, address):
        # The address box shows the front page's address and keeps the
        # focus; Enter opens what it holds in a new tab.
        if address != self.shown_address:
            self.key("ctrl+a")
            xdotool("type", "--delay", "10", address)
            self.shown_address = address
        sent = time.monotonic()
        self.key("Return")
        return sent

    def wait_released(self, pages, timeout):
        # One page process more: the spare kept ready for the next site.
        super().wait_released(pages + 1, timeout)

    def close_front_tab(self):
        # The tab strip's right-click menu holds one item, "关闭当前页".
        x, y = self._window_origin()
        before = set(self._all_windows())
        xdotool("mousemove", str(x + TAB_STRIP_POINT[0]), str(y + TAB_STRIP_POINT[1]),
                "click", "3")
        self._wait(lambda: set(self._all_windows()) - before,
                   "the tab strip's menu did not open")
        self.key("Down", "Return")
        self._wait(lambda: not set(self._all_windows()) - before,
                   "the tab strip's menu did not close")

    def _window_origin(self):
        geometry = xdotool("getwindowgeometry", self.window)
        position = geometry.split("Position:")[1].split()[0]
        x, y = position.split(",")
        return int(x), int(y)

    def _all_windows(self):
        return search("--onlyvisible", "--pid", str(self.process.pid), "--name", "")

    def _wait(self, condition, failure):
        deadline = time.monotonic() + POPUP_TIMEOUT
        while not condition():
            if time.monotonic() > deadline:
                raise TimeoutError("%s: %s within %d s" % (self.name, failure, POPUP_TIMEOUT))
            time.sleep(0.02)


class Bare(Program):
    """The baseline: one GTK window, a notebook of WebKitGTK views. Return
    opens its next new-tab address in a new tab, Ctrl+W closes the front tab.
    `on_cpu`: its pages drawn on the CPU, as the browser draws them without a GPU;
    `sandboxed`: its page processes in the engine's sandbox, as the browser's are."""

    name = "bare WebKitGTK"
    window_title = "bare_engine"

    def __init__(self, environment, executable, on_cpu=False, sandboxed=False):
        super().__init__(environment)
        self.executable = executable
        self.on_cpu = on_cpu
        self.sandboxed = sandboxed
        if on_cpu:
            self.name = "bare, on the CPU"
        if sandboxed:
            self.name = "bare, CPU, sandbox" if on_cpu else "bare, sandbox"
        self.new_tab_addresses = []
        self.opened = 0

    def command(self, first_address, new_tab_addresses):
        self.new_tab_addresses = list(new_tab_addresses)
        self.opened = 0
        return ([self.executable] + (["--cpu"] if self.on_cpu else []) +
                (["--sandbox"] if self.sandboxed else []) + [first_address] +
                self.new_tab_addresses)

    def open_tab(self, address):
        expected = self.new_tab_addresses[self.opened % len(self.new_tab_addresses)]
        if address != expected:
            raise ValueError("bare_engine opens %s next, not %s" % (expected, address))
        self.opened += 1
        sent = time.monotonic()
        self.key("Return")
        return sent

    def close_front_tab(self):
        self.key("ctrl+w")

