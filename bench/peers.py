"""The general-purpose browsers a member could pick instead, run beside the
program: Debian 12's GNOME Web, Firefox ESR and Chromium. Each starts with a
fresh profile in a home of its own, as the same unprivileged user, its
first-run pages, telemetry, sync, updates and preloading off, and is driven
as a user drives it: Ctrl+T, the address, Enter; Ctrl+W."""

import json
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time

import processes
from harness import quiet_desktop, xdotool
from programs import Program

# The peers run as this user when the benchmark runs as root: Chromium's
# sandbox only runs for an unprivileged user, and the others share its lot.
USER = "nobody"

PACKAGES = ("epiphany-browser", "firefox-esr", "chromium")

# Nothing leaves the machine: every address but the pages' own goes to a
# port where nothing listens.
NO_PROXY_FOR = ",".join(["localhost"] + ["127.0.0.%d" % site for site in range(1, 22)])
DEAD_PROXY = "http://127.0.0.1:9"

# What a desktop session already runs for every program, which GNOME Web's
# D-Bus session stands in for: the bus and the accessibility bus it starts
# (as /proc/PID/comm names them, cut at 15 characters). Neither they nor
# what they start are the peer's.
SESSION_PROCESSES = ("dbus-run-sessio", "dbus-daemon", "at-spi-bus-laun", "at-spi2-registr")

# After the tabs close, how long the peer's processes must stay the same
# before it counts as done: there is no one page process per page to wait for.
STILL_SECONDS = 2

# A new tab counts as shown once the window's title has changed and then
# stayed the same this long.
NEW_TAB_STILL_SECONDS = 0.5
NEW_TAB_TIMEOUT = 20
# Between the address bar's key and the typing.
ADDRESS_BAR_SECONDS = 0.3


def missing():
    """Which of PACKAGES are not installed."""
    def installed(package):
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package],
                                capture_output=True, text=True).stdout
        return "install ok installed" in status
    return [package for package in PACKAGES if not installed(package)]


class PeerHome:
    """A home folder of its own (XDG folders, the display's cookie), owned by
    USER when the benchmark runs as root; `prefix` runs a command as them."""

    def __init__(self, name):
        self.path = tempfile.mkdtemp(prefix="tavern-peer-%s-" % name)
        for folder in ("cache", "data", "config", "runtime", "profile"):
            os.makedirs(os.path.join(self.path, folder), exist_ok=True)
        self.xauthority = None
        if os.environ.get("XAUTHORITY"):
            self.xauthority = os.path.join(self.path, "Xauthority")
            shutil.copy(os.environ["XAUTHORITY"], self.xauthority)
        self.prefix = []

    @property
    def profile(self):
        return os.path.join(self.path, "profile")

    def write(self, relative, text):
        path = os.path.join(self.path, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def hand_over(self):
        """Gives the folder to USER (as root); call once every file is written."""
        if os.geteuid() == 0:
            user = pwd.getpwnam(USER)
            for root, dirs, files in os.walk(self.path):
                for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                    os.chown(name, user.pw_uid, user.pw_gid)
            self.prefix = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid,
                           "--clear-groups", "--"]
        os.chmod(self.path, 0o700)
        os.chmod(os.path.join(self.path, "runtime"), 0o700)

    def environment(self, base):
        env = dict(base)
        for name in ("XDG_CACHE_HOME", "XDG_DATA_HOME",
                     "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XAUTHORITY"):
            env.pop(name, None)
        # No session bus, as for the browser (GNOME Web starts its own).
        env.update(quiet_desktop(self.path))
        env.update(
            HOME=self.path,
            USER=USER if os.geteuid() == 0 else env.get("USER", ""),
            http_proxy=DEAD_PROXY, https_proxy=DEAD_PROXY, all_proxy=DEAD_PROXY,
            no_proxy=NO_PROXY_FOR,
        )
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Peer(Program):
    """A browser a user installs: started on the first address, it opens a
    tab with Ctrl+T, types the address into its address bar and sends Enter,
    and closes the front tab with Ctrl+W. Weighed and ended as the whole
    session it starts in, helper processes included."""

    window_class = ""
    address_bar_key = "ctrl+l"
    # Set in its environment besides the home's.
    environment_extra = {}

    def __init__(self, environment):
        super().__init__(environment)
        self.base_environment = environment
        self.home = None

    def prepare(self, home):
        """Writes the fresh profile's settings into `home`."""

    def peer_command(self, home, first_address):
        raise NotImplementedError

    def command(self, first_address, new_tab_addresses):
        # A fresh profile for every start, as a first start on the machine.
        self.remove_home()
        self.home = PeerHome(self.name.split()[0].lower())
        self.prepare(self.home)
        self.home.hand_over()
        self.environment = self.home.environment(self.base_environment)
        self.environment.update(self.environment_extra)
        return self.home.prefix + self.peer_command(self.home, first_address)

    def end(self):
        try:
            # A helper may have left the process group, never the session.
            if self.process is not None:
                for pid in processes.in_session(self.process.pid):
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
            super().end()
        finally:
            self.remove_home()

    def remove_home(self):
        if self.home is not None:
            self.home.remove()
            self.home = None

    def main_pid(self):
        return self.process.pid

    def pids(self):
        """Every process of the session the peer started in, helpers a
        daemon made of itself included, but the session's bus."""
        members = processes.in_session(self.process.pid)
        session = set()
        for pid in members:
            if processes.command_name(pid) in SESSION_PROCESSES:
                session.add(pid)
                if processes.command_name(pid) != "dbus-run-sessio":
                    session.update(processes.descendants(pid))
        return [pid for pid in members if pid not in session]

    def helper_pids(self):
        main = self.main_pid()
        return [pid for pid in self.pids() if pid != main]

    def open_tab(self, address):
        before = self._title()
        self.key("ctrl+t")
        # As a user sees the new tab before typing: its page (the peer's
        # new-tab page) may take the focus as it comes. Without a window
        # manager the address bar may not have the focus then: the peer's
        # key for it gives it back.
        self._wait_title(lambda title: title != before)
        last, since = self._title(), time.monotonic()
        while time.monotonic() - since < NEW_TAB_STILL_SECONDS:
            time.sleep(0.05)
            if self._title() != last:
                last, since = self._title(), time.monotonic()
        self.key(self.address_bar_key)
        # Keys typed while the focus moves may go astray (a lost first
        # letter made the address a search).
        time.sleep(ADDRESS_BAR_SECONDS)
        xdotool("type", "--delay", "10", address)
        sent = time.monotonic()
        self.key("Return")
        return sent

    def close_front_tab(self):
        self.key("ctrl+w")

    def _title(self):
        return xdotool("getwindowname", self.window, check=False)

    def _wait_title(self, condition):
        deadline = time.monotonic() + NEW_TAB_TIMEOUT
        while not condition(self._title()):
            if time.monotonic() > deadline:
                raise TimeoutError("%s: no new tab within %d s" % (self.name, NEW_TAB_TIMEOUT))
            time.sleep(0.02)

    def wait_released(self, pages, timeout):
        """Waits for the peer's processes to stay the same for STILL_SECONDS
        (at most `timeout`: then the figure is taken as they are)."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = sorted(self.pids())
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= STILL_SECONDS:
                return
            time.sleep(0.2)

    def _visible_windows(self):
        return [window for window in
                xdotool("search", "--onlyvisible", "--class", self.window_class,
                        check=False).split()
                if _window_size(window) >= (400, 300)]


def _window_size(window):
    geometry = xdotool("getwindowgeometry", window, check=False)
    if "Geometry:" not in geometry:
        return (0, 0)
    width, height = geometry.split("Geometry:")[1].split()[0].split("x")
    return int(width), int(height)


class Epiphany(Peer):
    """GNOME Web: WebKitGTK, its sandbox on; a D-Bus session of its own, as
    on a desktop (the bus itself is not weighed)."""

    name = "GNOME Web"
    window_class = "epiphany"
    # Settings from a file of the home's (no dconf service to weigh).
    environment_extra = {"GSETTINGS_BACKEND": "keyfile"}

    def prepare(self, home):
        # The content filters' and the safe-browsing lists' downloads off, no session to
        # restore, no default-browser question.
        home.write("config/glib-2.0/settings/keyfile", "\n".join([
            "[org/gnome/epiphany]",
            "restore-session-policy='never'",
            "ask-for-default=false",
            "[org/gnome/epiphany/web]",
            "enable-adblock=false",
            "enable-safe-browsing=false",
            "[org/gnome/system/proxy]",
            "mode='manual'",
            "ignore-hosts=%s" % json.dumps(NO_PROXY_FOR.split(",")).replace('"', "'"),
            "[org/gnome/system/proxy/http]",
            "host='127.0.0.1'",
            "port=9",
            "[org/gnome/system/proxy/https]",
            "host='127.0.0.1'",
            "port=9",
            ""]))

    def peer_command(self, home, first_address):
        return ["dbus-run-session", "--",
                "epiphany", "--profile=" + home.profile, first_address]

    def main_pid(self):
        for pid in self.pids():
            if processes.command_name(pid) == "epiphany":
                return pid
        return self.process.pid


class Firefox(Peer):
    """Firefox ESR: its content processes as they come (a process per site,
    a preallocated one, the extensions' one and its utilities)."""

    name = "Firefox ESR"
    window_class = "firefox-esr"

    PREFERENCES = {
        # The first run's pages and questions.
        "browser.aboutwelcome.enabled": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "startup.homepage_welcome_url": "",
        "startup.homepage_welcome_url.additional": "",
        "browser.shell.checkDefaultBrowser": False,
        "browser.tabs.warnOnClose": False,
        "datareporting.policy.dataSubmissionPolicyBypassNotification": True,
        "trailhead.firstrun.didSeeAboutWelcome": True,
        "browser.uitour.enabled": False,
        # Telemetry and studies.
        "datareporting.healthreport.uploadEnabled": False,
        "datareporting.policy.dataSubmissionEnabled": False,
        "toolkit.telemetry.enabled": False,
        "toolkit.telemetry.unified": False,
        "toolkit.telemetry.archive.enabled": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "app.shield.optoutstudies.enabled": False,
        "app.normandy.enabled": False,
        "browser.newtabpage.activity-stream.feeds.telemetry": False,
        "browser.newtabpage.activity-stream.telemetry": False,
        "browser.ping-centre.telemetry": False,
        "browser.crashReports.unsubmittedCheck.autoSubmit2": False,
        # Sync, updates, the services that call home.
        "identity.fxaccounts.enabled": False,
        "app.update.enabled": False,
        "app.update.auto": False,
        "extensions.update.enabled": False,
        "extensions.getAddons.cache.enabled": False,
        "extensions.systemAddon.update.enabled": False,
        "browser.safebrowsing.malware.enabled": False,
        "browser.safebrowsing.phishing.enabled": False,
        "browser.safebrowsing.downloads.enabled": False,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "browser.region.update.enabled": False,
        "messaging-system.rsexperimentloader.enabled": False,
        "browser.newtabpage.activity-stream.feeds.section.topstories": False,
        "browser.newtabpage.activity-stream.showSponsored": False,
        "browser.newtabpage.activity-stream.showSponsoredTopSites": False,
        "browser.topsites.contile.enabled": False,
        # Preloading: of the new-tab page, of links, of connections.
        "browser.newtab.preload": False,
        "network.prefetch-next": False,
        "network.predictor.enabled": False,
        "network.dns.disablePrefetch": True,
        "network.http.speculative-parallel-limit": 0,
        "browser.urlbar.speculativeConnect.enabled": False,
        "browser.places.speculativeConnect.enabled": False,
        # Nothing leaves the machine.
        "network.proxy.type": 1,
        "network.proxy.http": "127.0.0.1",
        "network.proxy.http_port": 9,
        "network.proxy.ssl": "127.0.0.1",
        "network.proxy.ssl_port": 9,
        "network.proxy.no_proxies_on": NO_PROXY_FOR,
    }

    def prepare(self, home):
        home.write("profile/user.js", "".join(
            "user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value))
            for key, value in self.PREFERENCES.items()))

    def peer_command(self, home, first_address):
        return ["firefox-esr", "--no-remote", "--profile", home.profile, first_address]


class Chromium(Peer):
    """Chromium: its own sandbox (user namespaces), a spare renderer kept
    ready as it comes, its new-tab page a page of its own."""

    name = "Chromium"
    window_class = "chromium"
    # Its Ctrl+L does not reach the address bar from its new-tab page here.
    address_bar_key = "F6"

    def prepare(self, home):
        home.write("profile/Default/Preferences", json.dumps({
            "browser": {"has_seen_welcome_page": True, "check_default_browser": False},
            # "Preload pages": off.
            "net": {"network_prediction_options": 2},
            "safebrowsing": {"enabled": False},
        }))
        home.write("profile/First Run", "")

    def peer_command(self, home, first_address):
        return ["chromium", "--user-data-dir=" + home.profile,
                "--no-first-run", "--no-default-browser-check", "--disable-sync",
                "--disable-background-networking", "--disable-component-update",
                "--disable-default-apps", "--disable-breakpad", "--password-store=basic",
                "--metrics-recording-only", "--proxy-server=" + DEAD_PROXY[len("http://"):],
                "--proxy-bypass-list=" + NO_PROXY_FOR.replace(",", ";"),
                first_address]


PEERS = (Epiphany, Firefox, Chromium)



def versions():
    """Each peer's package and its version, as dpkg knows them."""
    found = []
    for package in PACKAGES:
        result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                                capture_output=True, text=True)
        found.append("%s %s" % (package, result.stdout.strip() or "?"))
    return found
