"""What a program and its engine processes hold and spend, read from /proc,
and ending all of them."""

import os
import signal
import time

from harness import command_name, descendants, stat_fields, web_processes  # noqa: F401

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _live_where(field, value):
    """The live processes whose stat field `field` (after the name) is `value`."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            fields = stat_fields(int(entry))
        except (OSError, IndexError):
            continue
        if int(fields[field]) == value and fields[0] != "Z":
            members.append(int(entry))
    return members


def in_group(pgid):
    """The live processes of process group `pgid`."""
    return _live_where(2, pgid)


def in_session(sid):
    """The live processes of session `sid`, its leader first."""
    return sorted(_live_where(3, sid), key=lambda pid: pid != sid)


def web_process_count(pid):
    """How many page (web content) processes run below `pid`."""
    return len(web_processes(pid))


def memory_kib(pids):
    """(RSS, PSS) in KiB summed over `pids`."""
    rss = pss = 0
    for pid in pids:
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def cpu_ticks(pid):
    """utime + stime of `pid` in clock ticks, or None once it has gone."""
    try:
        fields = stat_fields(pid)
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


def thread_ticks(pids, name_prefix):
    """{thread id: utime + stime in clock ticks} of the threads of `pids`
    whose name starts with `name_prefix`."""
    ticks = {}
    for pid in pids:
        try:
            threads = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for tid in threads:
            try:
                with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                    if not f.read().startswith(name_prefix):
                        continue
                with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                ticks[int(tid)] = int(fields[11]) + int(fields[12])
            except (OSError, IndexError, ValueError):
                continue
    return ticks


def cpu_seconds_over(pid, seconds, helpers=None):
    """CPU seconds that `pid` itself and, apart, its helpers (all its
    descendants unless `helpers` gives them) spend in the next `seconds`."""
    def snapshot():
        engines = {}
        for child in (helpers or (lambda: descendants(pid)))():
            ticks = cpu_ticks(child)
            if ticks is not None:
                engines[child] = ticks
        return cpu_ticks(pid), engines

    program_before, engines_before = snapshot()
    time.sleep(seconds)
    program_after, engines_after = snapshot()
    if program_before is None or program_after is None:
        raise RuntimeError("the program ended while its CPU time was being taken")
    # A process started meanwhile counts from zero; one that ended is lost,
    # which only pages closed during the interval could do.
    engine_ticks = sum(after - engines_before.get(child, 0)
                       for child, after in engines_after.items())
    return (program_after - program_before) / CLOCK_TICKS, engine_ticks / CLOCK_TICKS


def end_tree(process, pgid):
    """Kills `process`, everything below it and everything left in its group, and reaps it."""
    victims = [process.pid] + descendants(process.pid)
    for pid in victims:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    try:
        os.killpg(pgid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()
    # Engine processes are reaped by whoever inherited them; wait until
    # none of the group is left.
    deadline = time.monotonic() + 10
    while in_group(pgid) and time.monotonic() < deadline:
        time.sleep(0.05)
    left = in_group(pgid)
    if left:
        raise RuntimeError("processes %s outlived their program" % left)
