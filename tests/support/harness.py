"""Runs the real program as a user meets it: its own folder with a
config.ini, pages served on 127.0.0.1, keys typed through the X server, and
the processes it leaves. Shared by the end-to-end tests (tests/e2e) and the
benchmarks (bench/); both find it on PYTHONPATH."""

import http.server
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time


class PageServer:
    """Serves `pages` ({path: html}) on 127.0.0.1, uncached, and records every
    path asked for. A subclass may answer in `respond` instead."""

    def __init__(self, pages=None):
        self.pages = dict(pages or {})
        self.requests = []
        # (path, the Cookie header it came with) of every request.
        self.cookies = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.cookies.append((self.path, self.headers.get("Cookie", "")))
                server.requests.append(self.path)
                path, _, query = self.path.partition("?")
                answer = server.respond(path, query)
                if answer is None:
                    self.send_error(404)
                    return
                kind, data, *headers = answer
                self.send_response(200)
                for name, value in headers:
                    self.send_header(name, value)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def respond(self, path, query):
        """(content type, bytes, *(header, value)) for a request of `path`;
        None: not found."""
        body = self.pages.get(path)
        return None if body is None else ("text/html; charset=utf-8", body.encode("utf-8"))

    def url(self, path="/"):
        return "http://127.0.0.1:%d%s" % (self.httpd.server_address[1], path)

    def wait_for(self, path, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(r.split("?")[0] == path for r in self.requests):
                return True
            time.sleep(0.05)
        return False

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


def wait_until(condition, timeout=20, step=0.05):
    """Asks `condition` until it gives a true value or `timeout` seconds
    have passed, and gives its last answer."""
    deadline = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer or time.monotonic() >= deadline:
            return answer
        time.sleep(step)


def gbk_config(home_page):
    return ("[主页]\r\nhomepage=%s\r\n" % home_page).encode("gbk")


def quiet_desktop(home):
    """The environment of a quiet desktop in folder `home`: no session bus,
    no accessibility bus, no portals, and XDG folders of its own."""
    return dict(
        DBUS_SESSION_BUS_ADDRESS="disabled:",
        NO_AT_BRIDGE="1",
        GTK_USE_PORTAL="0",
        XDG_CACHE_HOME=os.path.join(home, "cache"),
        XDG_DATA_HOME=os.path.join(home, "data"),
        XDG_CONFIG_HOME=os.path.join(home, "config"),
        XDG_STATE_HOME=os.path.join(home, "state"),
        XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
    )


class RunFolder:
    """A folder holding a copy of the program, as an installation would."""

    def __init__(self, program):
        self.path = tempfile.mkdtemp(prefix="tavern-e2e-")
        self.program = os.path.join(self.path, "tavern-browser")
        shutil.copy2(program, self.program)
        # What the engine loads into its page processes lives beside the program.
        modules = os.path.join(os.path.dirname(program), "web-process")
        if os.path.isdir(modules):
            shutil.copytree(modules, os.path.join(self.path, "web-process"))
        self.home = tempfile.mkdtemp(prefix="tavern-e2e-home-")
        for name in ("cache", "data", "config/gtk-3.0", "runtime"):
            os.makedirs(os.path.join(self.home, name), exist_ok=True)
        os.chmod(os.path.join(self.home, "runtime"), 0o700)
        with open(os.path.join(self.home, "config/gtk-3.0/settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-print-backends = file\n")

    @property
    def config(self):
        return os.path.join(self.path, "config.ini")

    def write_config(self, data):
        with open(self.config, "wb") as f:
            f.write(data)

    def read_config(self):
        with open(self.config, "rb") as f:
            return f.read()

    def environment(self):
        env = dict(os.environ)
        env.update(quiet_desktop(self.home))
        return env

    def start(self, prefix=(), program=None):
        """Starts the program, behind the command words in `prefix` if any;
        through the path `program` (a link to it) if given."""
        return Program(self, prefix, program)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.home, ignore_errors=True)


def xdotool(*args, check=True):
    """Runs xdotool with `args` and gives what it printed."""
    result = subprocess.run(("xdotool",) + args, capture_output=True, text=True, timeout=30)
    # A search that finds nothing fails without a word; that is an answer.
    if check and result.returncode != 0 and result.stderr.strip():
        raise RuntimeError("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout.strip()


def search(*args):
    """The ids of the windows that `xdotool search` finds. A window that goes
    while the search walks the tree (a closing menu) fails it: search again."""
    for attempt in range(10):
        try:
            return xdotool("search", *args).split()
        except RuntimeError as error:
            if "BadWindow" not in str(error) or attempt == 9:
                raise
            time.sleep(0.02)


def close_box(window):
    """Clicks the close box of `window` (an X window id) as a window manager
    passes that click on: a WM_DELETE_WINDOW message to the window."""
    import ctypes

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("no X display")
    try:
        event = Event()
        event.message.type = 33  # ClientMessage
        event.message.window = int(window)
        event.message.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.message.format = 32
        event.message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.message.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


# What GTK, GDK and GObject print when the program uses them wrongly.
TOOLKIT_COMPLAINT = re.compile(r"\b(Gtk|Gdk|GLib-GObject)-(CRITICAL|WARNING) \*\*")


def toolkit_complaints(output):
    """The lines of a program's output where the toolkit complains."""
    return [line for line in output.splitlines() if TOOLKIT_COMPLAINT.search(line)]


class Program:
    """One run of the program, driven through the X server. Ending it fails
    the test when its output holds a complaint of the toolkit."""

    def __init__(self, folder, prefix=(), program=None):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            list(prefix) + [program or folder.program], cwd="/", env=folder.environment(),
            stdout=subprocess.DEVNULL, stderr=self.log)
        self.window = None

    def wait_window(self, title="酒馆浏览器", timeout=30):
        """Waits for a shown window whose title contains `title` and gives its id."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("the program ended early: %s" % self.stderr())
            # --all: this program's window of that name (xdotool's default is either).
            ids = search("--all", "--onlyvisible", "--pid", str(self.process.pid), "--name", title)
            if ids:
                self.window = ids[0]
                xdotool("windowfocus", "--sync", self.window, check=False)
                return self.window
            time.sleep(0.1)
        raise RuntimeError("no window named %r appeared" % title)

    def shown_windows(self):
        """The ids of the program's windows on screen, its open menus among them."""
        return search("--onlyvisible", "--pid", str(self.process.pid))

    def open_menu(self, keys):
        """Presses `keys` (a menu's mnemonic) and waits until the menu is on screen."""
        before = len(self.shown_windows())
        self.key(keys)
        if not wait_until(lambda: len(self.shown_windows()) > before):
            raise RuntimeError("%s opened no menu" % keys)

    def focus(self, window=None):
        xdotool("windowfocus", "--sync", window or self.window, check=False)

    def key(self, *keys, window=None):
        self.focus(window)
        xdotool("key", "--clearmodifiers", "--delay", "60", *keys)

    def type(self, text, window=None):
        self.focus(window)
        xdotool("type", "--delay", "40", text)

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        if self.log.closed:
            return
        complaints = toolkit_complaints(self.stderr())
        self.log.close()
        if complaints:
            raise AssertionError("the toolkit complained:\n" + "\n".join(complaints))


def stat_fields(pid):
    """The fields of /proc/<pid>/stat after the command name (state first)."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()


def command_name(pid):
    """What /proc/<pid>/comm reads, or "" once the process has gone."""
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


def web_processes(pid):
    """The engine's page (web content) processes below `pid`."""
    return [child for child in descendants(pid)
            if command_name(child).startswith("WebKitWebProc")]


def descendants(pid):
    """All processes below `pid` (the engine's helpers), children first,
    grandchildren next..."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            parent = int(stat_fields(int(entry))[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, i = list(children.get(pid, [])), 0
    while i < len(found):
        found.extend(children.get(found[i], []))
        i += 1
    return found


def alive(pid):
    """Whether process `pid` still runs (a zombie has ended)."""
    try:
        return stat_fields(pid)[0] != "Z"
    except (OSError, IndexError):
        return False


_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%(root)s</listen>
  <servicedir>%(root)s/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

_A11Y_SERVICE = "[D-BUS Service]\nName=org.a11y.Bus\nExec=/usr/libexec/at-spi-bus-launcher\n"


def write_accessibility_bus(root):
    """Writes into `root` a session bus's configuration that can start only
    the accessibility bus, and gives its path for dbus-run-session."""
    os.makedirs(os.path.join(root, "services"), exist_ok=True)
    with open(os.path.join(root, "services", "org.a11y.Bus.service"), "w") as f:
        f.write(_A11Y_SERVICE)
    config = os.path.join(root, "bus.conf")
    with open(config, "w") as f:
        f.write(_BUS_CONFIG % {"root": root})
    return config
