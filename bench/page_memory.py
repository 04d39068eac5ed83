"""Where a process's memory goes: PSS of /proc/PID/smaps summed by what
each mapping holds.

  python3 bench/page_memory.py [--private] PID [PID...]

prints, for each process and then summed over them, PSS (or with --private
Private_Dirty) in MiB by group:

  engine heap    the engine's own allocator (bmalloc/libpas: the script
                 engine's objects, and most of the engine's others) and the
                 script engine's JIT code: anonymous mappings of 64 MiB or
                 more (the gigacages, the structure heap), those that start
                 on a 1 MiB boundary and span 1 MiB or more (libpas' and
                 bmalloc's chunks), anonymous executable memory
  C heap         [heap] and the other anonymous mappings (malloc's mapped
                 blocks, libpas' smaller regions, and whatever else is
                 mapped without a name)
  drawing        shared memory: memfd, /dev/shm, SysV segments, /dev/dri
  fonts          font files and fontconfig's caches
  GL driver      the OpenGL/EGL libraries and the driver they load (Mesa's
                 swrast_dri.so and the LLVM it links: their relocated data
                 is private to each process)
  webkit code    libwebkit2gtk (text, data, relocations, and its zero-filled
                 data: the anonymous mapping right after a file's writable
                 one counts as that file's, for every library)
  jsc code       libjavascriptcoregtk
  other code     every other shared object and the program file
  other files    other mapped files (locale archive, icon and mime caches)
  stacks         [stack] and thread stacks (an anonymous mapping right
                 above a guard page without access)
  other          the rest ([vvar], [vdso], ...)

The groups are read from the map alone, so "engine heap" against "C heap"
is a heuristic: a mapped block of the C library that happens to start on a
1 MiB boundary counts as the engine's, and an engine chunk merged into a
neighbouring mapping as the C heap's. Without --private, PSS; with it,
Private_Dirty, what the process holds of its own whatever else runs.
"""

import sys

ENGINE_REGION_BYTES = 64 << 20
ENGINE_CHUNK_BYTES = 1 << 20
GL_LIBRARIES = ("libLLVM", "libz3", "libEGL", "libGL", "libglapi", "libgbm", "libdrm",
                "libsensors")
FONT_ENDINGS = (".ttf", ".otf", ".ttc", ".pfb", ".pfa", ".woff", ".woff2", ".pcf", ".pcf.gz")
GROUPS = ("engine heap", "C heap", "drawing", "fonts", "GL driver", "webkit code", "jsc code",
          "other code", "other files", "stacks", "other")


def mappings(pid):
    """[(start, end, permissions, name, {field: KiB})] of /proc/PID/smaps."""
    found = []
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            head = line.split(None, 5)
            if "-" in head[0] and not head[0].endswith(":"):
                start, end = (int(part, 16) for part in head[0].split("-"))
                name = head[5].strip() if len(head) > 5 else ""
                found.append((start, end, head[1], name, {}))
            elif len(head) >= 3 and head[2] == "kB":
                found[-1][4][head[0].rstrip(":")] = int(head[1])
    return found


def group_of(mapping, below):
    """The group of `mapping`; `below` is the mapping right under it, or None."""
    start, end, permissions, name, _ = mapping
    if name == "[heap]":
        return "C heap"
    if name.startswith("[stack"):
        return "stacks"
    if name.startswith("/memfd:") or name.startswith("/dev/shm") or \
            name.startswith("/SYSV") or name.startswith("/dev/dri"):
        return "drawing"
    if name.startswith("/"):
        path = name.replace(" (deleted)", "")
        base = path.rsplit("/", 1)[-1]
        if base.lower().endswith(FONT_ENDINGS) or "/fontconfig/" in path or "/fonts/" in path:
            return "fonts"
        if base.endswith("_dri.so") or base.startswith(GL_LIBRARIES):
            return "GL driver"
        if base.startswith("libwebkit2gtk"):
            return "webkit code"
        if base.startswith("libjavascriptcoregtk"):
            return "jsc code"
        if ".so" in base or "/libexec/" in path or "WebKit" in base or \
                "tavern" in base:
            return "other code"
        return "other files"
    if name.startswith("[anon:") or name == "":
        if below is not None and below[3].startswith("/") and below[1] == start and \
                below[2].startswith("rw"):
            # A shared object's zero-filled data, mapped right after its file.
            return group_of(below, None)
        if "x" in permissions or end - start >= ENGINE_REGION_BYTES:
            return "engine heap"
        if below is not None and below[2].startswith("---") and below[1] == start and \
                below[3] == "" and permissions.startswith("rw"):
            return "stacks"
        if start % ENGINE_CHUNK_BYTES == 0 and end - start >= ENGINE_CHUNK_BYTES:
            return "engine heap"
        return "C heap"
    return "other"


def groups_kib(pid, field="Pss"):
    """{group: KiB of `field`} for process `pid`."""
    totals = dict.fromkeys(GROUPS, 0)
    below = None
    for mapping in mappings(pid):
        totals[group_of(mapping, below)] += mapping[4].get(field, 0)
        below = mapping
    return totals


def add(into, more):
    for group, kib in more.items():
        into[group] = into.get(group, 0) + kib
    return into


def table(columns, field="PSS"):
    """Lines of a table: a row per group, a column per (title, {group: KiB})."""
    width = max(10, max(len(title) for title, _ in columns))
    lines = ["%-12s" % (field + ", MiB") + "".join(" %*s" % (width, t) for t, _ in columns)]
    for group in GROUPS + ("total",):
        values = [sum(g.values()) if group == "total" else g.get(group, 0) for _, g in columns]
        lines.append("%-12s" % group + "".join(" %*.1f" % (width, v / 1024) for v in values))
    return lines


def main(arguments):
    private = "--private" in arguments
    arguments = [a for a in arguments if a != "--private"]
    if not arguments or not all(a.isdigit() for a in arguments):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    columns, summed = [], {}
    for pid in map(int, arguments):
        taken = groups_kib(pid, "Private_Dirty" if private else "Pss")
        columns.append((str(pid), taken))
        add(summed, taken)
    if len(columns) > 1:
        columns.append(("sum", summed))
    print("\n".join(table(columns, "private" if private else "PSS")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
