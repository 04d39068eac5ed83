"""The spare page process of the browser: what it holds, whether it wakes while
nothing happens, and what ends it. Run under a display, from the source folder:

    PYTHONPATH=tests/support xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        python3 bench/spare_process.py build/release/tavern-browser [quiet seconds]

Memory and wake-ups only: nothing here is timed."""

import os
import signal
import sys
import time

from harness import PageServer, RunFolder, command_name, descendants, gbk_config, \
    stat_fields, toolkit_complaints, wait_until, web_processes

IDLE_SECONDS = 60
# After the spare has loaded the program's module: the rest of its start.
SETTLE_SECONDS = 10


def page(title):
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title></head>'
            '<body><p>%s</p></body></html>' % (title, title))


def kib(pid, key):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def ticks(pid):
    """utime + stime of `pid` (all its threads), in clock ticks."""
    fields = stat_fields(pid)
    return int(fields[11]) + int(fields[12])


def thread_figures(pid):
    """Each thread of `pid` by id: its name, the time it ran (ns, schedstat)
    and its context switches (each wake-up of a thread is one)."""
    found = {}
    for task in os.listdir("/proc/%d/task" % pid):
        folder = "/proc/%d/task/%s" % (pid, task)
        try:
            with open(folder + "/comm") as f:
                name = f.read().strip()
            with open(folder + "/schedstat") as f:
                ran = int(f.read().split()[0])
            woke = 0
            with open(folder + "/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        woke += int(line.split()[1])
        except OSError:
            continue
        found[int(task)] = (name, ran, woke)
    return found


def over(before, after):
    """(ms run, switches by thread name) between two thread_figures; threads
    that ended in between are left out and counted."""
    ran, woke = 0, {}
    for tid, (name, ns, switches) in after.items():
        was = before.get(tid, (name, 0, 0))
        ran += ns - was[1]
        if switches != was[2]:
            woke[name] = woke.get(name, 0) + switches - was[2]
    ended = len(set(before) - set(after))
    return ran / 1e6, woke, ended


def has_module(pid):
    with open("/proc/%d/maps" % pid) as f:
        return "/web-process/libtavern-web-process.so" in f.read()


def threads(pid):
    return len(os.listdir("/proc/%d/task" % pid))


def started(pid):
    return int(stat_fields(pid)[19])


def pages_of(program):
    return sorted(web_processes(program), key=started)


def main():
    binary = sys.argv[1]
    quiet_seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 600
    server = PageServer({"/a": page("a"), "/b": page("b")})
    server.__enter__()
    port = server.url("/a").split(":")[2].split("/")[0]
    other_site = "http://localhost:%s/b" % port
    folder = RunFolder(binary)
    folder.write_config(gbk_config(server.url("/a")))
    program = folder.start()
    try:
        program.wait_window()
        assert server.wait_for("/a"), "the home page was not asked for"
        pid = program.process.pid
        assert wait_until(lambda: len(web_processes(pid)) == 2, timeout=60), "no spare"
        tab, spare = pages_of(pid)
        print("page processes: tab %d, spare %d (started after the tab's)" % (tab, spare))
        assert wait_until(lambda: has_module(spare), timeout=60), "the spare has no module"
        time.sleep(SETTLE_SECONDS)
        for name, p in (("spare", spare), ("tab (page a)", tab)):
            print("%-13s PSS %6d KiB  RSS %6d KiB  Private_Dirty %6d KiB  threads %d"
                  % (name, kib(p, "Pss"), kib(p, "Rss"), kib(p, "Private_Dirty"), threads(p)))
        # The spare's sandbox (two bwrap and a D-Bus proxy under two more)
        # starts with it: after the tab's page process.
        with_it = [p for p in descendants(pid) if p != spare and started(p) > started(tab)]
        print("started with the spare: %s: PSS %d KiB"
              % (sorted((p, command_name(p)) for p in with_it),
                 sum(kib(p, "Pss") for p in with_it)))

        before = {p: (ticks(p), thread_figures(p)) for p in (spare, tab, pid)}
        time.sleep(IDLE_SECONDS)
        for name, p in (("spare", spare), ("tab", tab), ("program", pid)):
            ran, woke, ended = over(before[p][1], thread_figures(p))
            print("%-8s over %d s idle: %d CPU ticks, %.1f ms run, context switches %s%s"
                  % (name, IDLE_SECONDS, ticks(p) - before[p][0], ran, woke,
                     ", %d threads ended" % ended if ended else ""))

        start = time.monotonic()
        first = (ticks(spare), thread_figures(spare))
        while time.monotonic() - start < quiet_seconds:
            time.sleep(5)
            assert pages_of(pid) == [tab, spare], "the spare changed: %s" % pages_of(pid)
        ran, woke, ended = over(first[1], thread_figures(spare))
        print("after %d s more of a quiet program: the same spare %d; %d CPU ticks, "
              "%.1f ms run, context switches %s%s; PSS %d KiB"
              % (quiet_seconds, spare, ticks(spare) - first[0], ran, woke,
                 ", %d threads ended" % ended if ended else "", kib(spare, "Pss")))

        # A tab on a new site takes the spare; the next is made after its load.
        program.key("ctrl+a")
        program.type(other_site)
        program.key("Return")
        assert server.wait_for("/b"), "Enter opened no page"
        assert wait_until(lambda: len(web_processes(pid)) == 3, timeout=60), "no next spare"
        now = pages_of(pid)
        assert now[:2] == [tab, spare], now
        print("new-site tab: runs in the old spare %d; next spare %d" % (spare, now[2]))

        # Killed unused, once started (one that ends before the sandbox has
        # told the engine its pid ends the program): replaced.
        killed = now[2]
        assert wait_until(lambda: has_module(killed), timeout=60), "the spare has no module"
        os.kill(killed, signal.SIGKILL)
        assert wait_until(lambda: len(web_processes(pid)) == 3 and killed not in
                          web_processes(pid), timeout=60), "the killed spare was not replaced"
        print("killed spare %d: replaced by %d" % (killed, pages_of(pid)[2]))

        # Exit with a spare alive.
        helpers = descendants(pid)
        program.key("Escape")
        code = program.wait_exit()
        left = wait_until(lambda: not any(os.path.exists("/proc/%d" % h) and
                                          stat_fields(h)[0] != "Z" for h in helpers), timeout=10)
        print("exit with a spare alive: code %s; engine processes all gone: %s; "
              "toolkit complaints: %s" % (code, left, toolkit_complaints(program.stderr())))
    finally:
        program.kill()
        folder.remove()
        server.__exit__(None, None, None)


if __name__ == "__main__":
    main()
