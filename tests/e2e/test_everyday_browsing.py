"""What the program keeps from one run to the next, and what it leaves
behind when it ends in the middle of a download."""

import http.server
import os
import sys
import threading
import time
import unittest

from harness import RunFolder, gbk_config, wait_until, xdotool

PROGRAM = None


class Site:
    """A small site on 127.0.0.1: it sets a kept and a session cookie, logs
    the cookies each request brings, and serves a download that stalls."""

    def __init__(self):
        self.cookies = {}
        self.stall = threading.Event()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                path = self.path.split("?")[0]
                site.cookies[path] = self.headers.get("Cookie", "")
                if path == "/slow.bin":
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", "attachment; filename=slow.bin")
                    self.send_header("Content-Length", "1000000")
                    self.end_headers()
                    self.wfile.write(b"x" * 50000)
                    self.wfile.flush()
                    site.stall.wait(60)
                    return
                body = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>Site</title>'
                        '</head><body><a id=big href="/slow.bin" style="display:block;'
                        'height:2000px;font-size:40px">download</a>'
                        # Asked for once the page has loaded, with its cookies.
                        '<script>onload = () => fetch("/loaded")</script>'
                        '</body></html>').encode()
                self.send_response(200)
                if path == "/login":
                    self.send_header("Set-Cookie", "kept=remember-me; Max-Age=86400; Path=/")
                    self.send_header("Set-Cookie", "session=this-run; Path=/")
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

    def wait_for(self, path, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if path in self.cookies:
                return True
            time.sleep(0.05)
        return False

    def close(self):
        self.stall.set()
        self.httpd.shutdown()
        self.httpd.server_close()


class EverydayBrowsing(unittest.TestCase):
    def setUp(self):
        self.site = Site()
        self.addCleanup(self.site.close)
        self.folder = RunFolder(PROGRAM)
        self.addCleanup(self.folder.remove)
        self.downloads = os.path.join(self.folder.home, "下载")
        with open(os.path.join(self.folder.home, "config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="%s"\n' % self.downloads)

    def start(self, path):
        self.folder.write_config(gbk_config(self.site.url(path)))
        program = self.folder.start()
        self.addCleanup(program.kill)
        program.wait_window()
        self.assertTrue(self.site.wait_for(path), "%s was not asked for" % path)
        return program

    def exit_from_the_menu(self, program):
        program.open_menu("alt+f")
        program.key("x")
        self.assertEqual(program.wait_exit(), 0)

    def test_a_kept_cookie_is_sent_after_a_restart_and_a_session_cookie_is_not(self):
        program = self.start("/login")
        # The page has its cookies when it asks for more.
        self.assertTrue(self.site.wait_for("/loaded"), "the page did not load")
        self.assertIn("kept=remember-me", self.site.cookies["/loaded"])
        self.exit_from_the_menu(program)

        again = self.start("/forum")
        self.assertIn("kept=remember-me", self.site.cookies["/forum"])
        self.assertNotIn("session=", self.site.cookies["/forum"])
        self.exit_from_the_menu(again)
        self.assertTrue(os.path.isfile(os.path.join(self.folder.home, "data", "tavern-browser",
                                                    "cookies.sqlite")))

    def test_ending_the_program_during_a_download_leaves_no_file(self):
        program = self.start("/home")
        self.assertTrue(self.site.wait_for("/loaded"), "the page did not load")
        x, y, width, height = window_geometry(program.window)
        # The link fills the page: a click in the middle of the window.
        xdotool("mousemove", str(x + width // 2), str(y + height // 2))
        xdotool("click", "1")
        self.assertTrue(self.site.wait_for("/slow.bin"), "the download did not start")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not listdir_or_empty(self.downloads):
            time.sleep(0.1)
        self.assertTrue(listdir_or_empty(self.downloads), "no partial file appeared")
        self.exit_from_the_menu(program)
        wait_until(lambda: not listdir_or_empty(self.downloads), timeout=10)
        self.assertEqual(listdir_or_empty(self.downloads), [])


def window_geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def listdir_or_empty(path):
    try:
        return sorted(os.listdir(path))
    except OSError:
        return []



if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
