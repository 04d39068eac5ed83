"""What a member gets: the Debian package installed with apt-get, and the
portable folder unpacked into a folder of their own. Run as root (or with
sudo at hand) under an X display; the argument is the folder that holds the
packages (build/package)."""

import glob
import os
import pwd
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

from harness import PageServer, Program, gbk_config, quiet_desktop, web_processes, xdotool

PACKAGES = None
NAME = "tavern-browser"
APP_ID = "org.example.community.TavernBrowser"
DESKTOP_ENTRY = "/usr/share/applications/%s.desktop" % APP_ID
METAINFO = "/usr/share/metainfo/%s.metainfo.xml" % APP_ID
CONFFILE = "/etc/tavern-browser/config.ini"
SUDO = [] if os.geteuid() == 0 else ["sudo"]
# The media decoders the package recommends: H.264 and AAC (libav), and the
# rest of the engine's media elements.
MEDIA_DECODERS = ["gstreamer1.0-libav", "gstreamer1.0-plugins-bad", "gstreamer1.0-gl"]


def page(title):
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title></head>'
            '<body><p>%s</p></body></html>' % (title, title))


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=300)


def as_root(*command):
    result = run(*SUDO, *command)
    if result.returncode != 0:
        raise AssertionError("%s: %s%s" % (" ".join(command), result.stdout, result.stderr))
    return result.stdout


def package_status():
    result = run("dpkg-query", "-W", "-f=${Status}", NAME)
    return result.stdout.strip() if result.returncode == 0 else "not known"


def desktop_entry_value(key):
    with open(DESKTOP_ENTRY, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line.split("=", 1)[1].strip()
    return None


class Member:
    """A user's session: XDG folders of their own and the display's cookie.
    As root the programs run as the unprivileged user nobody."""

    def __init__(self, program):
        self.program = program
        self.home = tempfile.mkdtemp(prefix="tavern-member-")
        for name in ("cache", "data", "config/gtk-3.0", "runtime"):
            os.makedirs(os.path.join(self.home, name), exist_ok=True)
        with open(os.path.join(self.home, "config/gtk-3.0/settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-print-backends = file\n")
        self.xauthority = None
        if os.environ.get("XAUTHORITY"):
            self.xauthority = os.path.join(self.home, "Xauthority")
            shutil.copy(os.environ["XAUTHORITY"], self.xauthority)
        self.prefix = ()
        self.uid = os.geteuid()
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            self.uid = nobody.pw_uid
            for root, dirs, files in os.walk(self.home):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, nobody.pw_uid, nobody.pw_gid)
            os.chmod(self.home, 0o755)
            self.prefix = ("setpriv", "--reuid=%d" % nobody.pw_uid,
                           "--regid=%d" % nobody.pw_gid, "--clear-groups", "--")
        os.chmod(os.path.join(self.home, "runtime"), 0o700)

    def environment(self):
        env = dict(os.environ)
        env.update(quiet_desktop(self.home), HOME=self.home)
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    def own_config(self):
        """The member's own config.ini, in their settings folder."""
        return os.path.join(self.home, "config", NAME, "config.ini")

    def start(self):
        return Program(self, self.prefix)

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)


def wait_until_holds(path, data, timeout=10):
    """Waits until the file at `path` holds `data`; fails when it does not."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path, "rb") as f:
                if data in f.read():
                    return
        except OSError:
            pass
        time.sleep(0.1)
    raise AssertionError("%s does not hold %r" % (path, data))


def window_property(window, name):
    return run("xprop", "-id", window, name).stdout.strip()


def change_home_page(program, address):
    """Opens 首页设置 from the 浏览 menu, types `address` and presses Enter."""
    program.key("alt+v")
    time.sleep(0.3)
    program.key("g")
    settings = program.wait_window("首页设置")
    program.type(address, window=settings)
    program.key("Return", window=settings)


class Install(unittest.TestCase):
    def setUp(self):
        self.server = PageServer({"/community": page("Community"), "/member": page("Member"),
                                  "/folder": page("Folder"), "/changed": page("Changed")})
        self.server.__enter__()
        self.addCleanup(self.server.__exit__)

    def start(self, member):
        program = member.start()
        self.addCleanup(program.kill)
        program.wait_window()
        return program

    def check_window_class_and_icon(self, program, wm_class):
        self.assertIn('"%s"' % wm_class, window_property(program.window, "WM_CLASS"))
        # GTK hands the window manager the pictures of the icon it found by name.
        icon = window_property(program.window, "_NET_WM_ICON")
        self.assertIn("=", icon, "the window has no icon: " + icon[:200])

    def check_page_processes_load_the_module(self, program):
        """The engine finds the program's module beside it and loads it into its page processes."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            for pid in web_processes(program.process.pid):
                try:
                    with open("/proc/%d/maps" % pid) as f:
                        if "libtavern-web-process.so" in f.read():
                            return
                except OSError:
                    continue
            time.sleep(0.2)
        self.fail("no page process loaded libtavern-web-process.so")

    def test_the_debian_package_installs_runs_and_goes(self):
        deb = glob.glob(os.path.join(PACKAGES, "%s_*.deb" % NAME))
        self.assertEqual(len(deb), 1, deb)
        if os.environ.get("TAVERN_NO_SYSTEM_INSTALL"):
            self.skipTest("no throwaway root here, and this is not CI")
        if package_status() != "not known":
            # Only a throwaway copy of the system may lose a tavern-browser
            # that this test did not install.
            if not os.environ.get("TAVERN_THROWAWAY_ROOT"):
                self.skipTest("a tavern-browser is installed in this system")
            as_root("dpkg", "--purge", NAME)
        env = ["env", "DEBIAN_FRONTEND=noninteractive"]
        as_root(*env, "apt-get", "install", "-y", "-q", "--no-install-recommends",
                os.path.abspath(deb[0]))
        self.addCleanup(lambda: run(*SUDO, "dpkg", "--purge", NAME))
        self.assertEqual(package_status(), "install ok installed")
        self.assertEqual(os.path.realpath("/usr/bin/tavern-browser"),
                         "/opt/tavern-browser/tavern-browser")
        self.assertEqual(os.path.realpath("/opt/tavern-browser/config.ini"), CONFFILE)

        with self.subTest("the entry and the metainfo pass their validators"):
            self.assertEqual(run("desktop-file-validate", DESKTOP_ENTRY).stdout, "")
            result = run("appstreamcli", "validate", "--no-net", METAINFO)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        # The administrator sets the community's home page; installing the
        # package again, as an upgrade does, keeps it.
        with open(CONFFILE, "wb") as f:
            f.write(gbk_config(self.server.url("/community")))
        as_root(*env, "apt-get", "install", "-y", "-q", "--reinstall", os.path.abspath(deb[0]))
        with open(CONFFILE, "rb") as f:
            self.assertEqual(f.read(), gbk_config(self.server.url("/community")))
        member = Member("/usr/bin/tavern-browser")
        self.addCleanup(member.remove)
        program = self.start(member)
        self.assertTrue(self.server.wait_for("/community"), "the home page was not asked for")
        self.check_page_processes_load_the_module(program)
        self.check_window_class_and_icon(program, desktop_entry_value("StartupWMClass"))
        # A member may not write the community's file: the settings window
        # writes the member's own, the community's keeps what it held, and
        # the member's next start opens their page.
        change_home_page(program, self.server.url("/member"))
        own = member.own_config()
        wait_until_holds(own, ("homepage=" + self.server.url("/member")).encode())
        program.focus()
        program.key("Escape")
        self.assertEqual(program.wait_exit(), 0)
        with open(CONFFILE, "rb") as f:
            self.assertEqual(f.read(), gbk_config(self.server.url("/community")))
        self.assertEqual(os.listdir(os.path.dirname(CONFFILE)), ["config.ini"])
        self.assertEqual(os.stat(os.path.dirname(own)).st_uid, member.uid)
        self.assertEqual(os.stat(own).st_uid, member.uid)
        again = self.start(member)
        self.assertTrue(self.server.wait_for("/member"), "the member's own page did not open")
        again.key("Escape")
        self.assertEqual(again.wait_exit(), 0)
        # Another member, who has chosen no page, gets the community's.
        self.server.requests.clear()
        other = Member("/usr/bin/tavern-browser")
        self.addCleanup(other.remove)
        third = self.start(other)
        self.assertTrue(self.server.wait_for("/community"), "the community's page did not open")
        third.key("Escape")
        self.assertEqual(third.wait_exit(), 0)

        installed = [path for path in as_root("dpkg", "-L", NAME).split("\n") if path]
        files = [path for path in installed if os.path.islink(path) or not os.path.isdir(path)]
        as_root(*env, "apt-get", "remove", "-y", "-q", NAME)
        self.assertEqual(package_status(), "deinstall ok config-files")
        self.assertEqual([path for path in files if os.path.lexists(path)], [CONFFILE])
        self.assertFalse(os.path.lexists("/opt/tavern-browser"))
        as_root(*env, "apt-get", "purge", "-y", "-q", NAME)
        self.assertEqual(package_status(), "not known")
        self.assertFalse(os.path.lexists("/etc/tavern-browser"))

    def test_a_members_install_brings_the_media_decoders(self):
        """apt-get installs recommended packages unless told not to: a member's
        install brings the decoders; one without them does not."""
        deb = glob.glob(os.path.join(PACKAGES, "%s_*.deb" % NAME))
        self.assertEqual(len(deb), 1, deb)
        if not os.environ.get("TAVERN_THROWAWAY_ROOT"):
            self.skipTest("the decoders are taken out of the system first: in a throwaway root only")
        env = ["env", "DEBIAN_FRONTEND=noninteractive"]
        # As on a machine that has none of them, whatever the engine's
        # packages recommend.
        as_root(*env, "apt-get", "remove", "-y", "-q", *MEDIA_DECODERS)

        def planned(*options):
            plan = as_root(*env, "apt-get", "install", "-s", "-q", *options,
                           os.path.abspath(deb[0]))
            return {line.split()[1] for line in plan.splitlines() if line.startswith("Inst ")}

        with_recommends = planned("-o", "APT::Install-Recommends=true")
        self.assertIn(NAME, with_recommends)
        for decoder in MEDIA_DECODERS:
            self.assertIn(decoder, with_recommends)
        self.assertEqual(planned("--no-install-recommends") & set(MEDIA_DECODERS), set())

    def test_the_portable_folder_runs_where_it_was_unpacked(self):
        archive = glob.glob(os.path.join(PACKAGES, "%s-*.tar.gz" % NAME))
        self.assertEqual(len(archive), 1, archive)
        place = tempfile.mkdtemp(prefix="tavern-portable-")
        self.addCleanup(shutil.rmtree, place, True)
        with tarfile.open(archive[0]) as tar:
            tar.extractall(place)
        folder = os.path.join(place, "tavern-browser-1.0.1")
        self.assertEqual(sorted(os.listdir(folder)),
                         ["README.txt", "config.ini", "icons", "tavern-browser",
                          "tavern-browser.desktop", "web-process"])
        member = Member(os.path.join(folder, "tavern-browser"))
        self.addCleanup(member.remove)
        config = os.path.join(folder, "config.ini")
        # The member sets the home page in the folder's config.ini, as its
        # README says; the folder is theirs.
        with open(config, encoding="utf-8") as f:
            template = f.read()
        with open(config, "w", encoding="utf-8") as f:
            f.write(template.replace("http://community.example.org/plugin.php?id=portal",
                                     self.server.url("/folder")))
        if member.prefix:
            nobody = pwd.getpwnam("nobody")
            for name in [place, folder] + [os.path.join(folder, n) for n in os.listdir(folder)]:
                os.chown(name, nobody.pw_uid, nobody.pw_gid)

        program = self.start(member)
        self.assertTrue(self.server.wait_for("/folder"), "the folder's home page was not asked for")
        self.check_page_processes_load_the_module(program)
        self.check_window_class_and_icon(program, "Tavern-browser")
        change_home_page(program, self.server.url("/changed"))
        wait_until_holds(config, ("homepage=" + self.server.url("/changed")).encode())
        # The folder is the member's to write: their own settings stay untouched.
        self.assertFalse(os.path.lexists(os.path.dirname(member.own_config())))
        program.focus()
        program.key("Escape")
        self.assertEqual(program.wait_exit(), 0)

        again = self.start(member)
        self.assertTrue(self.server.wait_for("/changed"), "the new home page did not open")
        again.key("Escape")
        self.assertEqual(again.wait_exit(), 0)


if __name__ == "__main__":
    PACKAGES = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
