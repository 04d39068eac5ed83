"""The pages a run had open come back at the next start when the run ended
any way but a normal end, logged in as they were; a normal end leaves the
start as it always was, its pages offered, logged out.
Downloads an ended run left half-written go at the next start."""

import fcntl
import glob
import http.server
import os
import signal
import sys
import threading
import time
import unittest

from harness import PageServer, RunFolder, close_box, gbk_config, wait_until, xdotool

PROGRAM = None


def page(title, link=None, script=""):
    """A page whose whole body is a link opening `link` in a new tab."""
    body = ('<a href="%s" target="_blank" style="display:block;height:2000px">%s</a>'
            % (link, title)) if link else "<p>%s</p>" % title
    # Each load is told to the server as /loaded/PATH once the page has loaded.
    told = "onload = () => fetch('/loaded' + location.pathname);"
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title></head>'
            '<body style="margin:0">%s<script>%s%s</script></body></html>'
            % (title, body, told, script))


class Site(PageServer):
    """The home page leads to /b, /b to /a1, which goes on to /a2 by itself,
    so its tab has a history of two."""

    def __init__(self):
        super().__init__({
            "/home": page("Home", "/b"),
            "/b": page("B", "/a1"),
            # Only a move after the load event makes a history entry of its own:
            # one before it takes /a1's place.
            "/a1": page("A1", script="addEventListener('load', "
                        "() => setTimeout(() => location.assign('/a2'), 0))"),
            "/a2": page("A2"),
        })

    def respond(self, path, query):
        if path.startswith("/loaded/"):
            return ("text/plain", b"")
        answer = super().respond(path, query)
        if path == "/b":
            # The site's login: a cookie that lives as long as the run.
            return answer + (("Set-Cookie", "sid=member; Path=/; HttpOnly"),)
        return answer

    def came_logged_in(self, path):
        """Whether every request of `path` brought the login."""
        asked = [cookie for p, cookie in self.cookies if p.split("?")[0] == path]
        return bool(asked) and all("sid=member" in cookie for cookie in asked)

    def count(self, path):
        return sum(1 for r in self.requests if r.split("?")[0] == path)


def click_page(program):
    """Clicks the middle of the page on screen (its link)."""
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", program.window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    xdotool("mousemove", str(values["X"] + values["WIDTH"] // 2),
            str(values["Y"] + values["HEIGHT"] // 2))
    xdotool("click", "1")


def kill_with(signal_number):
    def end(test, program):
        program.process.send_signal(signal_number)
        program.process.wait()
    return end


def exit_command(test, program):
    program.open_menu("alt+f")
    program.key("x")
    test.assertEqual(program.wait_exit(), 0)


def escape(test, program):
    program.key("Escape")
    test.assertEqual(program.wait_exit(), 0)


def the_close_box(test, program):
    close_box(program.window)
    test.assertEqual(program.wait_exit(), 0)


def cut_mid_write(test, program):
    """The machine loses power while the file is written: the program is
    gone at once and its file holds only the first half, with the new
    file it was writing left beside it."""
    kill_with(signal.SIGKILL)(test, program)
    (path,) = test.sessions()
    with open(path, "rb") as f:
        whole = f.read()
    with open(path, "wb") as f:
        f.write(whole[:len(whole) // 2])
    folder, name = os.path.split(path)
    with open(os.path.join(folder, "." + name + ".new-1-2"), "wb") as f:
        f.write(whole[:100])


# How a run ends, and whether its pages come back at the next start.
ENDS = [
    ("exit_command", exit_command, False),
    ("escape", escape, False),
    ("close_box", the_close_box, False),
    ("sigkill", kill_with(signal.SIGKILL), True),
    ("sigsegv", kill_with(signal.SIGSEGV), True),
    # The engine ends the program with g_error, which is SIGTRAP; abort() is SIGABRT.
    ("engine_abort_sigtrap", kill_with(signal.SIGTRAP), True),
    ("engine_abort_sigabrt", kill_with(signal.SIGABRT), True),
    ("power_cut_mid_write", cut_mid_write, False),
]


class Session(unittest.TestCase):
    def setUp(self):
        self.site = Site()
        self.site.__enter__()
        self.addCleanup(self.site.__exit__)
        self.folder = RunFolder(PROGRAM)
        self.addCleanup(self.folder.remove)
        self.folder.write_config(gbk_config(self.site.url("/home")))
        self.state = os.path.join(self.folder.home, "state", "tavern-browser")
        self.started = []

    def start(self):
        program = self.folder.start()
        self.addCleanup(program.kill)
        self.started.append(program)
        program.wait_window()
        return program

    def sessions(self):
        return sorted(glob.glob(os.path.join(self.state, "run-*.session")))

    def kept(self, *paths):
        """Whether a session file holds each of `paths` and the login."""
        def holds():
            for name in self.sessions():
                with open(name, "rb") as f:
                    data = f.read()
                if (all(self.site.url(p).encode() in data for p in paths)
                        and b"member" in data):
                    return True
            return False
        return holds

    def open_three_pages(self, program):
        """Home, then /b in a new tab, then /a1 in a third, which goes on to /a2."""
        self.assertTrue(self.site.wait_for("/home"), "the home page was not asked for")
        click_page(program)
        self.assertTrue(self.site.wait_for("/b"), "the home page's link opened nothing")
        click_page(program)
        self.assertTrue(self.site.wait_for("/a2"), "the third page did not go on to /a2")
        self.assertTrue(wait_until(self.kept("/home", "/b", "/a1", "/a2")),
                        "the session file did not come to hold the pages and the login")

    def check_ends(self, name, end, back):
        program = self.start()
        self.open_three_pages(program)
        end(self, program)
        code = program.process.returncode
        if not back and name != "power_cut_mid_write":
            self.assertEqual(self.sessions(), [], "a normal end left its session")
        self.site.requests.clear()
        self.site.cookies.clear()

        again = self.start()
        self.assertTrue(self.site.wait_for("/home"), "the home page was not asked for")
        if back:
            self.assertTrue(self.site.wait_for("/a2"), "/a2 did not come back")
            # Its tab's current entry loads; the entry before it waits in its history.
            self.assertEqual(self.site.count("/a1"), 0)
            # /b's tab came back asleep behind it: nothing was asked for it.
            self.assertEqual(self.site.count("/b"), 0)
            # The login came back before any page was asked for.
            for path in ("/home", "/a2"):
                self.assertTrue(self.site.came_logged_in(path), path + " came logged out")
            # The page that was shown is shown: refresh asks for it again.
            self.assertTrue(wait_until(lambda: self.site.count("/loaded/a2") == 1))
            again.key("F5")
            self.assertTrue(wait_until(lambda: self.site.count("/loaded/a2") == 2),
                            "the page refreshed was not /a2")
            # Its history came with it: back goes to /a1.
            again.key("alt+Left")
            self.assertTrue(self.site.wait_for("/a1"), "back did not lead to /a1")
            # Shown, /b's tab wakes, logged in too.
            again.key("ctrl+2")
            self.assertTrue(self.site.wait_for("/b"), "/b did not come back when shown")
            self.assertTrue(self.site.came_logged_in("/b"), "/b came logged out")
        else:
            # Refresh of the home page, answered after anything the start asked for.
            again.key("F5")
            self.assertTrue(wait_until(lambda: self.site.count("/home") == 2))
            self.assertEqual([r for r in self.site.requests
                              if r not in ("/home", "/loaded/home")], [],
                             "pages of the last run came back")
            if name != "power_cut_mid_write":
                # A normal end's pages are offered, and come back when asked.
                again.key("ctrl+shift+t")
                self.assertTrue(self.site.wait_for("/a2"), "/a2 did not come back when asked")
                self.assertEqual(self.site.count("/a1"), 0)
                self.assertEqual(self.site.count("/b"), 0, "/b's tab came back awake")
                self.assertFalse(any("sid=" in cookie for path, cookie in self.site.cookies
                                     if path in ("/home", "/a2")),
                                 "a normal end's pages came back logged in")
        if name == "power_cut_mid_write":
            self.assertTrue(glob.glob(os.path.join(self.state, "run-*.session.broken")),
                            "the cut file was not set aside")
            self.assertEqual(glob.glob(os.path.join(self.state, ".run-*")), [])
            self.assertEqual(again.stderr().count("cannot be read; set aside"), 1)
        escape(self, again)
        self.assertEqual(self.sessions(), [])
        print("  %-22s exit %-4s next start: %s" % (
            name, code, "home page, then /b asleep and /a2 (back: /a1), /a2 shown" if back
            else "the home page alone" if name == "power_cut_mid_write"
            else "the home page alone; Ctrl+Shift+T: /b asleep and /a2"), file=sys.stderr, flush=True)

    def test_what_the_next_start_shows_after_each_way_a_run_ends(self):
        for name, end, back in ENDS:
            with self.subTest(end=name):
                try:
                    self.check_ends(name, end, back)
                finally:
                    # A case that failed leaves no window in the next one's way.
                    for program in self.started:
                        program.kill()
                    for path in glob.glob(os.path.join(self.state, "*")):
                        os.remove(path)
                self.site.requests.clear()

    def test_runs_that_end_soon_after_their_start_stop_bringing_pages_back(self):
        """A page that ends the program soon after each start would end it at
        every start: after two such runs in a row, in which the member had no
        time to press a key, their pages are offered."""
        first = self.start()
        # The member used this run: its end was no crash at its start.
        self.open_three_pages(first)
        kill_with(signal.SIGSEGV)(self, first)
        for run in ("second", "third"):
            self.site.requests.clear()
            again = self.start()
            self.assertTrue(self.site.wait_for("/a2"),
                            "the %s run did not bring /a2 back by itself" % run)
            own = os.path.join(self.state, "run-%d-" % again.process.pid)

            def kept_again():
                for name in self.sessions():
                    if name.startswith(own):
                        with open(name, "rb") as f:
                            return self.site.url("/a2").encode() in f.read()
                return False
            self.assertTrue(wait_until(kept_again), "the %s run did not keep its pages" % run)
            kill_with(signal.SIGSEGV)(self, again)
        self.site.requests.clear()

        last = self.start()
        self.assertTrue(self.site.wait_for("/home"), "the home page was not asked for")
        last.key("F5")
        self.assertTrue(wait_until(lambda: self.site.count("/home") == 2))
        self.assertEqual([r for r in self.site.requests if r not in ("/home", "/loaded/home")],
                         [], "after two runs that ended soon, their pages came back by themselves")
        last.key("ctrl+shift+t")
        self.assertTrue(self.site.wait_for("/a2"), "the pages offered did not come back when asked")
        escape(self, last)

    def test_two_programs_each_keep_their_own_session(self):
        first = self.start()
        self.open_three_pages(first)
        second = self.start()
        self.assertTrue(wait_until(lambda: self.site.count("/home") == 2),
                        "the second program did not ask for its home page")
        self.assertTrue(wait_until(lambda: len(self.sessions()) == 2),
                        "the second program keeps no session of its own")
        # The second start brought back nothing of the first, still running.
        self.assertEqual(self.site.count("/b"), 1)
        escape(self, second)
        self.assertEqual(len(self.sessions()), 1)
        self.assertTrue(self.kept("/b", "/a2")())
        escape(self, first)
        self.assertEqual(self.sessions(), [])


class TypedTextAfterAKill(unittest.TestCase):
    """A half-written forum post in a text area comes back after the program
    was killed, into the same text area, on the home page itself too."""

    REPLY = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>Reply</title></head>'
             '<body style="margin:0"><form><input name="subject" value="">'
             '<textarea name="body" style="display:block;width:100%;height:2000px"></textarea>'
             '</form><script>'
             'document.querySelector("textarea").addEventListener("input", e =>'
             ' fetch("/typed?v=" + encodeURIComponent(e.target.value)));'
             '</script></body></html>')

    def test_the_post_comes_back_into_its_text_area(self):
        site = PageServer({"/reply": self.REPLY})
        site.__enter__()
        self.addCleanup(site.__exit__)
        folder = RunFolder(PROGRAM)
        self.addCleanup(folder.remove)
        folder.write_config(gbk_config(site.url("/reply")))
        state = os.path.join(folder.home, "state", "tavern-browser")

        program = folder.start()
        self.addCleanup(program.kill)
        program.wait_window()
        self.assertTrue(site.wait_for("/reply"), "the reply page was not asked for")
        click_page(program)
        xdotool("type", "--delay", "30", "half a post")
        typed = "/typed?v=half%20a%20post"
        self.assertTrue(wait_until(lambda: typed in site.requests), "the typing reached no page")

        def kept():
            for name in glob.glob(os.path.join(state, "run-*.session")):
                with open(name, "rb") as f:
                    if b"half a post" in f.read():
                        return True
            return False
        self.assertTrue(wait_until(kept), "the session file did not come to hold the post")
        program.process.send_signal(signal.SIGKILL)
        program.process.wait()
        site.requests.clear()

        again = folder.start()
        self.addCleanup(again.kill)
        again.wait_window()
        # Filled in again, the text area tells the page as typing would.
        self.assertTrue(wait_until(lambda: typed in site.requests),
                        "the post did not come back: %s" % site.requests)
        again.key("Escape")
        self.assertEqual(again.wait_exit(), 0)


class StallingDownload:
    """A page on 127.0.0.1 that is one link to /slow.bin, a download that
    sends 50000 of its 1000000 bytes and then nothing."""

    def __init__(self):
        self.asked = set()
        self.stall = threading.Event()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                site.asked.add(self.path)
                if self.path == "/slow.bin":
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", "attachment; filename=slow.bin")
                    self.send_header("Content-Length", "1000000")
                    self.end_headers()
                    self.wfile.write(b"x" * 50000)
                    self.wfile.flush()
                    site.stall.wait(60)
                    return
                body = page("Download", "/slow.bin").replace(' target="_blank"', "").encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.httpd.server_address[1], path)

    def close(self):
        self.stall.set()
        self.httpd.shutdown()
        self.httpd.server_close()


class LeftDownloads(unittest.TestCase):
    def setUp(self):
        self.folder = RunFolder(PROGRAM)
        self.addCleanup(self.folder.remove)
        self.downloads = os.path.join(self.folder.home, "下载")
        os.makedirs(self.downloads)
        with open(os.path.join(self.folder.home, "config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="%s"\n' % self.downloads)
        self.folder.write_config(gbk_config("about:blank"))

    def left(self, name):
        """A download's hidden folder with half its bytes, as a run leaves it."""
        hidden = os.path.join(self.downloads, ".%s.Ab12Cd.part" % name)
        os.mkdir(hidden, 0o700)
        with open(os.path.join(hidden, name), "wb") as f:
            f.write(b"x" * 1000)
        return hidden

    def test_those_of_ended_runs_go_and_those_of_a_running_program_stay(self):
        ended = self.left("ended.bin")
        running = self.left("running.bin")
        # Another program still writing this one holds its lock.
        holder = os.open(running, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, holder)
        fcntl.flock(holder, fcntl.LOCK_EX)
        # A folder of the member's own that only looks alike.
        own = os.path.join(self.downloads, ".notes.Xy12Zz.part")
        os.mkdir(own)
        with open(os.path.join(own, "todo.txt"), "w") as f:
            f.write("mine")

        program = self.folder.start()
        self.addCleanup(program.kill)
        program.wait_window()
        self.assertTrue(wait_until(lambda: not os.path.exists(ended)),
                        "the ended run's half download is still there")
        self.assertTrue(os.path.isfile(os.path.join(running, "running.bin")))
        self.assertTrue(os.path.isfile(os.path.join(own, "todo.txt")))
        program.key("Escape")
        self.assertEqual(program.wait_exit(), 0)

    def test_a_program_killed_mid_download_leaves_nothing_under_its_name(self):
        site = StallingDownload()
        self.addCleanup(site.close)
        self.folder.write_config(gbk_config(site.url("/")))
        program = self.folder.start()
        self.addCleanup(program.kill)
        program.wait_window()
        self.assertTrue(wait_until(lambda: "/" in site.asked), "the page was not asked for")
        click_page(program)
        self.assertTrue(wait_until(lambda: glob.glob(os.path.join(self.downloads, ".slow.bin.*"))),
                        "the download did not start")
        program.process.send_signal(signal.SIGKILL)
        program.process.wait()
        # Its bytes are in its hidden folder; nothing has the member's name.
        self.assertEqual([n for n in os.listdir(self.downloads) if not n.startswith(".")], [])

        again = self.folder.start()
        self.addCleanup(again.kill)
        again.wait_window()
        self.assertTrue(wait_until(lambda: os.listdir(self.downloads) == []),
                        "the killed run's half download is still there: %s"
                        % os.listdir(self.downloads))
        again.key("Escape")
        self.assertEqual(again.wait_exit(), 0)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
