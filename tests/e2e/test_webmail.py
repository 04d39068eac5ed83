"""A member half-way through a mail in a real web mail (Roundcube over
Dovecot, both on 127.0.0.1) loses nothing when the program is killed: it
comes back logged in, on the compose page, with the subject and the body as
typed, ten times in a row, the member adding a line after each (a run the
member typed in was no crash at its start: its pages come back, not offered).
Logged out, Back shows no mail of the member's:
the mail page is asked for again and the server answers with its login.

What the page shows is read as a screen reader reads it, through the
accessibility bus of a session bus of the test's own; the member's clicks
and keys go through the X server.

Usage: python3 test_webmail.py <path-to-tavern-browser>
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from harness import RunFolder, gbk_config, wait_until, write_accessibility_bus, xdotool
import webmail

PROGRAM = None
KILLS = 10
SUBJECTS = [("Guild meeting on Friday", "Ada <ada@guild.test>"),
            ("Raid loot list", "Bo <bo@guild.test>")]
MAIL_SUBJECT = "Tavern night plans"
MAIL_BODY = ["Hello all,", "we meet at the tavern at eight.", "Bring dice!"]

LOGIN_TITLE = "Roundcube Webmail :: Welcome to Roundcube Webmail"
INBOX_TITLE = "Roundcube Webmail :: Inbox"
COMPOSE_TITLE = "Roundcube Webmail :: Compose"


def in_a_bus_of_its_own():
    """Runs this file again inside a session bus that can start only the
    accessibility bus, and gives its exit code."""
    root = tempfile.mkdtemp(prefix="tavern-webmail-bus-")
    try:
        config = write_accessibility_bus(root)
        env = dict(os.environ, TAVERN_WEBMAIL_BUS="1")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("NO_AT_BRIDGE", None)
        return subprocess.run(
            ["dbus-run-session", "--config-file=" + config, "--",
             sys.executable, os.path.abspath(__file__), PROGRAM] + sys.argv[1:],
            env=env).returncode
    finally:
        shutil.rmtree(root, ignore_errors=True)


class ReadableRunFolder(RunFolder):
    """A run folder whose program joins the accessibility bus."""

    def environment(self):
        env = super().environment()
        env.pop("NO_AT_BRIDGE", None)
        env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        return env


def nodes(node, match, found=None, depth=0, into=lambda node: True):
    """The nodes under `node` (itself too) that `match` picks, looking under
    those that `into` lets in."""
    found = [] if found is None else found
    if node is None or depth > 60:
        return found
    try:
        if match(node):
            found.append(node)
        if depth > 0 and not into(node):
            return found
        for i in range(node.childCount):
            nodes(node.getChildAtIndex(i), match, found, depth + 1, into)
    except Exception:  # a node that went while the tree was walked
        pass
    return found


def role(node):
    return node.getRoleName()


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except Exception:
        return None


class Screen:
    """What a screen reader finds of one run of the program."""

    def __init__(self, program):
        import pyatspi
        self.program = program
        self.app = None
        desktop = pyatspi.Registry.getDesktop(0)

        def found():
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == program.process.pid:
                        return app
                except Exception:
                    pass
            return None
        self.app = wait_until(found, timeout=60, step=0.2)
        if self.app is None:
            raise AssertionError("the program is not on the accessibility bus")

    def document(self, title=None):
        """The shown page's document (when its name holds `title`, if given:
        the Inbox puts its count of unread mails before it), or None."""
        import pyatspi

        # The shown tab's: the pages of the tabs behind it are in the tree too.
        def pick(node):
            return (role(node) == "document web" and (title is None or title in node.name)
                    and node.getState().contains(pyatspi.STATE_SHOWING))
        # Not into the pages: the engine's side of their tree is asked as
        # little as can be while they load (it has ended a page's process
        # asked while a page went).
        found = nodes(self.app, pick, into=lambda node: role(node) != "document web")
        return found[0] if found else None

    def wait_document(self, title, timeout=60):
        document = wait_until(lambda: self.document(title), timeout=timeout, step=0.3)
        if document is None:
            shown = self.document()
            said = [text_of(n) for n in nodes(shown, lambda n: text_of(n))][:10] if shown else []
            raise AssertionError("no page titled %r came; shown: %r, saying %r"
                                 % (title, shown.name if shown else None, said))
        return document

    def in_page(self, title, match, timeout=60):
        """The first node of the page titled `title` that `match` picks,
        waited for."""
        def find():
            document = self.document(title)
            found = nodes(document, match) if document else []
            return found[0] if found else None
        node = wait_until(find, timeout=timeout, step=0.3)
        if node is None:
            document = self.document(title) or self.document()
            shown = [(role(n), n.name) for n in nodes(document, lambda n: n.name)][:200]
            raise AssertionError("nothing sought came in the page titled %r; it holds %r"
                                 % (title, shown))
        return node

    def address(self):
        """What the address box holds."""
        boxes = nodes(self.app, lambda n: role(n) == "text" and n.name == "地址")
        return (text_of(boxes[0]) or "") if boxes else ""

    def click(self, node):
        import pyatspi
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xdotool("mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2))
        xdotool("click", "1")

    def focused(self, node):
        import pyatspi
        node.clearCache()
        return node.getState().contains(pyatspi.STATE_FOCUSED)

    def click_into(self, node):
        self.click(node)
        if not wait_until(lambda: self.focused(node)):
            raise AssertionError("a click did not put the focus in %r" % node.name)

    def mail_subjects(self, title):
        """The Inbox subjects the page titled `title` shows, in its nodes'
        names or texts."""
        document = self.document(title)
        if document is None:
            return []
        # The list comes after the page, by a request of its own.
        document.clearCache()
        shown = []
        for node in nodes(document, lambda n: True):
            shown.append(node.name or "")
            shown.append(text_of(node) or "")
        return [subject for subject, _ in SUBJECTS if any(subject in s for s in shown)]


def entry_named(name):
    return lambda n: role(n) in ("entry", "password text") and n.name == name


def button(name):
    """A button of the web mail's, whose name is its icon and its caption."""
    return lambda n: role(n) in ("push button", "link") and n.name.endswith(" " + name)


class WebMailAfterAKill(unittest.TestCase):
    def setUp(self):
        self.mail = webmail.WebMail(SUBJECTS).__enter__()
        self.addCleanup(self.mail.__exit__)
        self.folder = ReadableRunFolder(PROGRAM)
        self.addCleanup(self.folder.remove)
        self.folder.write_config(gbk_config(self.mail.url()))
        self.state = os.path.join(self.folder.home, "state", "tavern-browser")
        self.started = []

    def tell_the_server_side(self):
        """What the web mail was asked and what it logged, for a failure to be read."""
        print("the web mail's last answers:\n" + "\n".join(
            "  %s %s" % (request, "logged in" if logged_in else "logged out")
            for request, logged_in in self.mail.answers()[-30:]), file=sys.stderr)
        print(self.mail.errors(), file=sys.stderr)
        if self.started:
            print("the program's last output:\n" + self.started[-1].stderr()[-3000:],
                  file=sys.stderr)

    def start(self):
        program = self.folder.start()
        self.addCleanup(program.kill)
        self.started.append(program)
        program.wait_window()
        # The whole screen: the web mail's full layout, whose buttons have
        # names, all of it on screen.
        xdotool("windowmove", program.window, "0", "0")
        xdotool("windowsize", program.window, "1280", "1024")
        return program, Screen(program)

    def kept(self, *texts):
        def holds():
            for name in glob.glob(os.path.join(self.state, "run-*.session")):
                with open(name, "rb") as f:
                    data = f.read()
                if all(text.encode() in data for text in texts):
                    return True
            return False
        return holds

    def wait_answered(self, part, since):
        """Waits until the web mail answered a request holding `part` after
        its first `since` answers."""
        self.assertTrue(wait_until(lambda: any(part in request for request, _
                                               in self.mail.answers()[since:]), timeout=60),
                        "the web mail was not asked for %s" % part)

    def typed_text_kept(self):
        """The typed text the session files hold, for a failure to be read."""
        kept = []
        for name in glob.glob(os.path.join(self.state, "run-*.session")):
            with open(name, "rb") as f:
                kept += [line for line in f.read().split(b"\n") if b"typed-text" in line]
        return [line[line.index(b"typed-text"):].decode("utf-8", "replace") for line in kept]

    def test_a_mail_being_written_survives_ten_kills_and_logging_out_hides_the_inbox(self):
        try:
            self.write_kill_and_log_out()
        except BaseException:
            self.tell_the_server_side()
            raise

    def write_kill_and_log_out(self):
        began = time.monotonic()
        program, screen = self.start()
        # Log in through the page, as a member does.
        user = screen.in_page(LOGIN_TITLE, entry_named("Username"))
        screen.click_into(user)
        program.type(webmail.USER)
        password = screen.in_page(LOGIN_TITLE, entry_named("Password"))
        screen.click_into(password)
        program.type(webmail.PASSWORD)
        program.key("Return")
        screen.wait_document(INBOX_TITLE)
        self.assertTrue(wait_until(lambda: len(screen.mail_subjects(INBOX_TITLE)) == 2, step=0.5),
                        "the Inbox did not show its mails")
        logged_in = time.monotonic()

        # Compose, and type the mail.
        screen.click(screen.in_page(INBOX_TITLE, button("Compose")))
        subject = screen.in_page(COMPOSE_TITLE, entry_named("Subject"))
        screen.click_into(subject)
        program.type(MAIL_SUBJECT)
        body = screen.in_page(COMPOSE_TITLE, entry_named("Message Body"))
        screen.click_into(body)
        for number, line in enumerate(MAIL_BODY):
            if number:
                program.key("Return")
            program.type(line)
        self.assertTrue(wait_until(lambda: (text_of(body) or "").strip() == "\n".join(MAIL_BODY)),
                        "the body was not typed: %r" % text_of(body))
        typed = time.monotonic()
        print("  logged in after %.1f s, mail typed after %.1f s more"
              % (logged_in - began, typed - logged_in), file=sys.stderr, flush=True)

        lines = list(MAIL_BODY)
        for kill in range(1, KILLS + 1):
            started = time.monotonic()
            self.assertTrue(wait_until(self.kept(MAIL_SUBJECT, *lines), timeout=30),
                            "kill %d: the session file did not come to hold the mail: %s"
                            % (kill, self.typed_text_kept()))
            program.process.send_signal(signal.SIGKILL)
            program.process.wait()
            program.kill()
            asked = len(self.mail.answers())

            program, screen = self.start()
            self.wait_answered("_action=compose", asked)
            screen.wait_document(COMPOSE_TITLE)
            subject = screen.in_page(COMPOSE_TITLE, entry_named("Subject"))
            body = screen.in_page(COMPOSE_TITLE, entry_named("Message Body"))
            self.assertTrue(wait_until(lambda: text_of(subject) == MAIL_SUBJECT
                                       and text_of(body) == "\n".join(lines)),
                            "kill %d: the mail came back as %r / %r"
                            % (kill, text_of(subject), text_of(body)))
            # Every page the web mail answered since the start went to the member logged in.
            since = self.mail.answers()[asked:]
            self.assertIn("_action=compose", " ".join(request for request, _ in since))
            self.assertEqual([request for request, logged_in in since if not logged_in], [],
                             "kill %d: the web mail answered a member logged out" % kill)
            print("  kill %2d: compose back, logged in, subject and body as typed (%.1f s)"
                  % (kill, time.monotonic() - started), file=sys.stderr, flush=True)
            if kill < KILLS:
                # The member goes on writing.
                screen.click_into(body)
                program.key("ctrl+End")
                program.key("Return")
                lines.append("Line %d of the mail." % (len(lines) + 1))
                program.type(lines[-1])
                self.assertTrue(wait_until(lambda: text_of(body) == "\n".join(lines)),
                                "kill %d: the line was not typed: %r" % (kill, text_of(body)))

        # Back to the Inbox, and log out there.
        program.key("alt+Left")
        screen.wait_document(INBOX_TITLE)
        self.assertTrue(wait_until(lambda: len(screen.mail_subjects(INBOX_TITLE)) == 2, step=0.5),
                        "the Inbox did not show its mails again")
        screen.click(screen.in_page(INBOX_TITLE, button("Logout")))
        screen.wait_document(LOGIN_TITLE)
        asked = len(self.mail.answers())
        program.key("alt+Left")
        self.assertTrue(wait_until(lambda: ("GET /?_task=mail&_mbox=INBOX", False)
                                   in self.mail.answers()[asked:]),
                        "Back did not ask the web mail for the Inbox again: %s"
                        % self.mail.answers()[asked:])
        # The Inbox's address, and what the web mail answered there: its login.
        self.assertTrue(wait_until(lambda: "_task=mail&_mbox=INBOX" in screen.address()),
                        "Back did not go to the Inbox's address: %r" % screen.address())
        screen.wait_document(LOGIN_TITLE)
        self.assertEqual(screen.mail_subjects(LOGIN_TITLE), [])
        print("  logged out: Back asked again and was shown the login (%.1f s in all)"
              % (time.monotonic() - began), file=sys.stderr, flush=True)
        program.open_menu("alt+f")
        program.key("x")
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    lacking = webmail.missing()
    if lacking:
        print("skip: the web mail needs %s (scripts/install-deps installs them)"
              % ", ".join(lacking), flush=True)
        sys.exit(77)
    if not os.environ.get("TAVERN_WEBMAIL_BUS"):
        sys.exit(in_a_bus_of_its_own())
    unittest.main(verbosity=2)
