"""A real web mail on 127.0.0.1 for the end-to-end tests: Roundcube on PHP's
own server, over a private Dovecot holding one member's mailbox, each with
its own configuration, ports and files in a temporary folder, and stopped
at the end. Nothing of the machine's own services is used or started."""

import os
import pwd
import shutil
import signal
import socket
import sqlite3
import subprocess
import tempfile
import time

ROUNDCUBE = "/var/lib/roundcube/public_html"
ROUNDCUBE_CONFIG = "/etc/roundcube"
ROUNDCUBE_SCHEMA = "/usr/share/roundcube/SQL/sqlite.initial.sql"
NEEDED = {"dovecot": "dovecot-imapd", "php": "php-cli",
          ROUNDCUBE + "/index.php": "roundcube-core", ROUNDCUBE_SCHEMA: "roundcube-core"}

USER = "member"
PASSWORD = "tavern-pass-1"


def missing():
    """The packages whose programs or files this mail needs and lacks."""
    lacking = []
    for need, package in NEEDED.items():
        found = os.path.exists(need) if need.startswith("/") else shutil.which(need)
        if not found and package not in lacking:
            lacking.append(package)
    return lacking


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def mail(subject, sender, body, number):
    return ("From: %s\r\nTo: %s@127.0.0.1\r\nSubject: %s\r\n"
            "Date: Mon, 14 Dec 2026 10:%02d:00 +0000\r\nMessage-ID: <m%d@tavern.test>\r\n"
            "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n%s\r\n"
            % (sender, USER, subject, number, number, body))


DOVECOT_CONF = """protocols = imap
listen = 127.0.0.1
base_dir = %(root)s/dovecot/run
state_dir = %(root)s/dovecot/state
instance_name = tavern-test-%(port)d
log_path = %(root)s/dovecot/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
default_internal_user = %(internal)s
default_internal_group = %(internal_group)s
default_login_user = %(login)s
first_valid_uid = 1
mail_location = maildir:%(root)s/mail/%%u
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%%u %(root)s/dovecot/users
}
userdb {
  driver = static
  args = uid=%(uid)d gid=%(gid)d home=%(root)s/mail/%%u
}
service imap-login {
  chroot =
  inet_listener imap {
    address = 127.0.0.1
    port = %(port)d
  }
  inet_listener imaps {
    port = 0
  }
}
service anvil {
  chroot =
}
"""

ROUNDCUBE_CONF = """<?php
$config = [];
$config['db_dsnw'] = 'sqlite:///%(root)s/roundcube/roundcube.db?mode=0600';
$config['imap_host'] = '127.0.0.1:%(imap)d';
$config['smtp_host'] = '127.0.0.1:%(smtp)d';
$config['des_key'] = 'tavern-test-des-key-0123';
$config['plugins'] = [];
$config['skin'] = 'elastic';
$config['language'] = 'en_US';
$config['product_name'] = 'Roundcube Webmail';
$config['support_url'] = '';
$config['temp_dir'] = '%(root)s/roundcube/temp';
$config['log_dir'] = '%(root)s/roundcube/logs';
$config['enable_spellcheck'] = false;
$config['enable_installer'] = false;
$config['draft_autosave'] = 0;
$config['session_lifetime'] = 120;
"""


# Serves Roundcube as PHP's server would, and logs each of its answers
# with whether it went to a member logged in.
ROUTER = """<?php
$path = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
if ($path !== '/' && $path !== '/index.php') {
    return false;
}
register_shutdown_function(function () {
    $line = sprintf("%%s %%s %%s\\n", $_SERVER['REQUEST_METHOD'], $_SERVER['REQUEST_URI'],
                    empty($_SESSION['user_id']) ? 'logged-out' : 'logged-in');
    file_put_contents('%(log)s', $line, FILE_APPEND | LOCK_EX);
});
require '%(roundcube)s/index.php';
"""


class WebMail:
    """Roundcube at `url()`, logged into as USER/PASSWORD, over Dovecot with
    `subjects` in the Inbox. Every request PHP's server answers is in
    `requests()`."""

    def __init__(self, subjects):
        self.subjects = subjects
        # Run by root, Dovecot opens the mailbox as a user of its own, who
        # must reach it: not through a private temporary folder.
        self.root = tempfile.mkdtemp(prefix="tavern-webmail-",
                                     dir="/tmp" if os.getuid() == 0 else None)
        self.processes = []
        self.logs = []
        self.imap_port = free_port()
        self.http_port = free_port()

    def __enter__(self):
        try:
            self.start_dovecot()
            self.start_roundcube()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        # Each server in a process group of its own, with its workers.
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            except ProcessLookupError:
                pass
        for log in self.logs:
            log.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def output(self, path):
        self.logs.append(open(path, "wb"))
        return self.logs[-1]

    def url(self, query=""):
        return "http://127.0.0.1:%d/%s" % (self.http_port, query)

    def start_dovecot(self):
        root = self.root
        for name in ("dovecot/run", "dovecot/state"):
            os.makedirs(os.path.join(root, name))
        if os.getuid() == 0:
            # Run by root, Dovecot gives its processes to its own users and
            # never opens a mailbox as root: the mailbox is dovecot's.
            internal = pwd.getpwnam("dovecot")
            login = "dovenull"
            os.chmod(root, 0o711)
        else:
            internal = pwd.getpwuid(os.getuid())
            login = internal.pw_name
        inbox = os.path.join(root, "mail", USER)
        for folder in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(inbox, folder))
        for number, (subject, sender) in enumerate(self.subjects, 1):
            name = "%d.M%dP1.tavern" % (1797000000 + number, number)
            with open(os.path.join(inbox, "new", name), "w") as f:
                f.write(mail(subject, sender, "Hello from %s." % sender, number))
        with open(os.path.join(root, "dovecot", "users"), "w") as f:
            f.write("%s:{PLAIN}%s\n" % (USER, PASSWORD))
        for folder, _, files in os.walk(os.path.join(root, "mail")):
            for name in [folder] + [os.path.join(folder, n) for n in files]:
                os.chown(name, internal.pw_uid, internal.pw_gid)
        os.chmod(os.path.join(root, "mail"), 0o755)
        conf = os.path.join(root, "dovecot", "dovecot.conf")
        with open(conf, "w") as f:
            f.write(DOVECOT_CONF % {
                "root": root, "port": self.imap_port, "internal": internal.pw_name,
                "internal_group": internal.pw_name, "login": login,
                "uid": internal.pw_uid, "gid": internal.pw_gid})
        self.processes.append(subprocess.Popen(
            ["dovecot", "-F", "-c", conf], stdout=subprocess.DEVNULL, start_new_session=True,
            stderr=self.output(os.path.join(root, "dovecot", "stderr"))))
        self.wait_listening(self.imap_port, self.processes[-1], "Dovecot",
                            os.path.join(root, "dovecot", "dovecot.log"))

    def start_roundcube(self):
        root = self.root
        config = os.path.join(root, "roundcube", "config")
        for name in ("config", "temp", "logs"):
            os.makedirs(os.path.join(root, "roundcube", name))
        for name in ("defaults.inc.php", "mimetypes.php"):
            os.symlink(os.path.join(ROUNDCUBE_CONFIG, name), os.path.join(config, name))
        with open(os.path.join(config, "config.inc.php"), "w") as f:
            # No mail is sent: the SMTP port is one nothing listens on.
            f.write(ROUNDCUBE_CONF % {"root": root, "imap": self.imap_port,
                                      "smtp": free_port()})
        database = sqlite3.connect(os.path.join(root, "roundcube", "roundcube.db"))
        with open(ROUNDCUBE_SCHEMA) as f:
            database.executescript(f.read())
        database.close()
        # Several at once: a killed program's page may leave a connection open.
        env = dict(os.environ, ROUNDCUBE_CONFIG_DIR=config, PHP_CLI_SERVER_WORKERS="4")
        self.log = os.path.join(root, "roundcube", "answers.log")
        router = os.path.join(root, "roundcube", "router.php")
        with open(router, "w") as f:
            f.write(ROUTER % {"log": self.log, "roundcube": ROUNDCUBE})
        server_log = os.path.join(root, "roundcube", "server.log")
        self.processes.append(subprocess.Popen(
            ["php", "-S", "127.0.0.1:%d" % self.http_port, "-t", ROUNDCUBE, router],
            cwd=ROUNDCUBE, env=env, stdout=subprocess.DEVNULL,
            stderr=self.output(server_log), start_new_session=True))
        self.wait_listening(self.http_port, self.processes[-1], "PHP's server", server_log)

    def wait_listening(self, port, process, name, log):
        deadline = time.monotonic() + 30
        while not answers(port):
            if process.poll() is not None or time.monotonic() > deadline:
                with open(log, errors="replace") as f:
                    raise RuntimeError("%s did not start: %s" % (name, f.read()[-2000:]))
            time.sleep(0.05)

    def errors(self):
        """What Roundcube and Dovecot logged as going wrong."""
        logs = [os.path.join(self.root, "roundcube", "logs", "errors.log"),
                os.path.join(self.root, "roundcube", "server.log"),
                os.path.join(self.root, "dovecot", "dovecot.log")]
        told = []
        for log in logs:
            if os.path.exists(log):
                with open(log, errors="replace") as f:
                    told.append("%s:\n%s" % (os.path.basename(log), f.read()[-3000:]))
        return "\n".join(told)

    def answers(self):
        """Roundcube's answers, in order: (request line, whether to a member
        logged in), e.g. ("GET /?_task=mail", True). Its files are left out."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, errors="replace") as f:
            lines = [line.rstrip("\n").rsplit(" ", 1) for line in f]
        return [(request, state == "logged-in") for request, state in lines]
