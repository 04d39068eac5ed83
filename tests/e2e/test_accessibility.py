"""What a screen reader finds in the program: the address box, the tab strip
and its tabs, the toolbar buttons, the menu items, the status bar parts and
the page, each with a name and a role; the page's own document, link and
field inside the window's tree, none of it disabled, and the keyboard's
focus taken into the page by Tab and F6 and out again; a page's confirm,
read as a dialog and answered through its buttons' actions.

Usage: python3 test_accessibility.py <path-to-tavern-browser>

The program runs from a folder of its own with a config.ini naming a page
served here on 127.0.0.1, inside a session bus of its own that can start
only the accessibility bus. Exits non-zero when a check fails.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from harness import (PageServer, alive, descendants, gbk_config, toolkit_complaints,
                     write_accessibility_bus, xdotool)

HOME_TITLE = "无障碍测试页"
LINK_TEXT = "论坛首页"
FIELD_NAME = "用户名"
HOME_PAGE = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title></head>"
             "<body><p>你好</p><a href='#top'>%s</a> <input aria-label='%s'></body></html>"
             % (HOME_TITLE, LINK_TEXT, FIELD_NAME))

ASK_QUESTION = "确定要删除这个帖子吗？"
ASK_PAGE = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>提问</title></head><body>"
            "<script>setTimeout(() => { document.title = '答:' + confirm('%s'); }, 0);</script>"
            "</body></html>" % ASK_QUESTION)


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.items.append(what)


def start_xvfb_if_needed():
    if os.environ.get("DISPLAY"):
        return None
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-noreset", "-nolisten", "tcp"], pass_fds=[write_end])
    os.close(write_end)
    number = os.read(read_end, 16).decode().strip()
    os.close(read_end)
    os.environ["DISPLAY"] = ":" + number
    return xvfb


def outer(program):
    """Prepares the folders and runs the checks inside a session bus of their own."""
    root = tempfile.mkdtemp(prefix="tavern-a11y-")
    xvfb = start_xvfb_if_needed()
    try:
        run = os.path.join(root, "run")
        for name in ("cache", "data", "config/gtk-3.0", "runtime", "run"):
            os.makedirs(os.path.join(root, name), exist_ok=True)
        os.chmod(os.path.join(root, "runtime"), 0o700)
        with open(os.path.join(root, "config/gtk-3.0/settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-print-backends = file\n")
        config = write_accessibility_bus(root)
        shutil.copy2(program, os.path.join(run, "tavern-browser"))

        env = dict(os.environ)
        env.pop("NO_AT_BRIDGE", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.update({"GTK_USE_PORTAL": "0", "XDG_CACHE_HOME": os.path.join(root, "cache"),
                    "XDG_DATA_HOME": os.path.join(root, "data"),
                    "XDG_CONFIG_HOME": os.path.join(root, "config"),
                    "XDG_STATE_HOME": os.path.join(root, "state"),
                    "XDG_RUNTIME_DIR": os.path.join(root, "runtime")})
        inner = subprocess.run(
            ["dbus-run-session", "--config-file=" + config, "--",
             sys.executable, os.path.abspath(__file__), "--inner", run], env=env, timeout=840)
        return inner.returncode
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


def find_all(node, match, found, depth=0):
    if node is None or depth > 40:
        return found
    try:
        if match(node):
            found.append(node)
        for i in range(node.childCount):
            find_all(node.getChildAtIndex(i), match, found, depth + 1)
    except Exception:  # a node that went away while we walked
        pass
    return found


def role(node):
    return node.getRoleName()


def application(match, timeout=30):
    """The first application on the accessibility bus that `match` picks
    within `timeout` seconds, or None."""
    import pyatspi

    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(i)
            if candidate is not None and match(candidate):
                return candidate
        time.sleep(0.2)
    return None


def inner(run):
    import pyatspi

    httpd = PageServer({"/home.html": HOME_PAGE, "/ask.html": ASK_PAGE})
    httpd.__enter__()
    home = httpd.url("/home.html")
    with open(os.path.join(run, "config.ini"), "wb") as f:
        f.write(gbk_config(home))
    log = tempfile.TemporaryFile()
    program = subprocess.Popen([os.path.join(run, "tavern-browser")], cwd=run, stderr=log)
    results = Failures()
    try:
        app = application(lambda candidate: candidate.name == "tavern-browser")
        results.check(app is not None, "the program is on the accessibility bus")
        if app is None:
            return 1

        def wait_for(match, what, timeout=30):
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                found = find_all(app, match, [])
                if found:
                    results.check(True, what)
                    return found
                time.sleep(0.3)
            results.check(False, what)
            return []

        def wait_until(condition, what, timeout=30):
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and not condition():
                time.sleep(0.3)
            results.check(condition(), what)

        def named(name, *roles):
            return lambda n: n.name == name and (not roles or role(n) in roles)

        # The first page has loaded: its tab is current and the address box holds it.
        tabs = wait_for(lambda n: role(n) == "page tab" and n.name.strip() == HOME_TITLE,
                        "a page tab named after the home page's title")
        if tabs:
            results.check(tabs[0].getState().contains(pyatspi.STATE_SELECTED),
                          "the current page tab reads as selected")
        all_tabs = find_all(app, lambda n: role(n) == "page tab" and n.getState().contains(
            pyatspi.STATE_SHOWING), [])
        results.check(len(all_tabs) == 1, "only the home page's tab is shown (the blank tab hidden)")

        def seen_tabs_not_shown():
            # A screen reader counts tabs by either state: a tab the member
            # cannot see reads neither.
            return [n.name for n in find_all(app, lambda n: role(n) == "page tab", [])
                    if n.getState().contains(pyatspi.STATE_VISIBLE)
                    and not n.getState().contains(pyatspi.STATE_SHOWING)]

        results.check(not seen_tabs_not_shown(),
                      "no page tab reads visible without showing (%r)" % seen_tabs_not_shown())
        results.check(bool(find_all(app, named("页面标签", "page tab list"), [])),
                      "the tab strip reads as a page tab list named 页面标签")

        address = wait_for(named("地址", "text"), "the address box reads as text named 地址")
        if address:
            deadline = time.monotonic() + 20
            text = ""
            while time.monotonic() < deadline:
                text = address[0].queryText().getText(0, -1)
                if text == home:
                    break
                time.sleep(0.3)
            results.check(text == home, "the address box's text is the home page (%r)" % text)
        results.check(bool(find_all(app, named("地址：", "label"), [])), "the label 地址： is read")

        for tooltip in ("转到首页", "后退", "前进", "停止", "刷新", "字体", "打印"):
            buttons = find_all(app, named(tooltip, "push button"), [])
            results.check(bool(buttons), "toolbar button %s is a push button by name" % tooltip)
        results.check(bool(find_all(app, named("工具栏", "tool bar"), [])), "the toolbar is named")

        for caption in ("文件(F)", "浏览(V)", "关于(A)"):
            results.check(bool(find_all(app, named(caption, "menu"), [])),
                          "menu %s is on the menu bar" % caption)
        for caption in ("另存为(A)", "页面设置(U)", "打印预览(V)", "打印本页(P)", "退出(X)",
                        "前进(F)", "后退(B)", "首页(H)", "首页设置(G)", "刷新(R)", "停止(S)",
                        "最大(G)", "最小(A)", "关于浏览器(B)"):
            results.check(bool(find_all(app, named(caption, "menu item"), [])),
                          "menu item %s is read by its caption" % caption)
        results.check(not find_all(app, lambda n: n.name.startswith("子夹右键"), []),
                      "the hidden pop-up menu is not on the menu bar")

        bars = find_all(app, named("状态栏", "status bar"), [])
        results.check(bool(bars), "the status bar reads as a status bar named 状态栏")
        if bars:
            parts = find_all(bars[0], lambda n: role(n) == "label", [])
            results.check(len(parts) == 2, "the status bar has two parts (%d)" % len(parts))
            results.check(bool(parts) and parts[0].name == "状态：", "part 0 reads 状态：")
            if len(parts) == 2:
                deadline = time.monotonic() + 20
                while time.monotonic() < deadline and parts[1].name != "准备就绪":
                    time.sleep(0.3)
                results.check(parts[1].name == "准备就绪",
                              "part 1 reads the status text (%r)" % parts[1].name)
        results.check(bool(find_all(app, lambda n: n.name == "页面" and role(n) != "label", [])),
                      "the page is named 页面")
        check_the_page_is_reached(app, results, wait_for, wait_until)
        check_what_a_screen_reader_says(app, results)

        def shown_tabs():
            return find_all(app, lambda n: role(n) == "page tab" and n.getState().contains(
                pyatspi.STATE_SHOWING), [])

        def click(node, button):
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            xdotool("mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2))
            xdotool("click", str(button))

        # A tab opened and closed, and the save dialog opened and cancelled,
        # with the screen reader's actions and the mouse.
        homes = find_all(app, named("首页(H)", "menu item"), [])
        if homes:
            homes[0].queryAction().doAction(0)
        wait_until(lambda: len(shown_tabs()) == 2, "首页(H) opens a second tab")
        selected = [t for t in shown_tabs() if t.getState().contains(pyatspi.STATE_SELECTED)]
        if selected:
            click(selected[0], 3)
            closers = wait_for(named("关闭当前页", "menu item"), "the tab's menu opens")
            if closers:
                closers[0].queryAction().doAction(0)
        wait_until(lambda: len(shown_tabs()) == 1, "关闭当前页 closes it")
        results.check(not seen_tabs_not_shown(),
                      "no closed tab reads visible (%r)" % seen_tabs_not_shown())
        saves = find_all(app, named("另存为(A)", "menu item"), [])
        if saves:
            saves[0].queryAction().doAction(0)
        cancels = wait_for(named("取消(C)", "push button"), "另存为(A) opens the save dialog")
        if cancels:
            click(cancels[0], 1)
        wait_until(lambda: not find_all(app, named("取消(C)", "push button"), []),
                   "取消(C) closes it")

        # A page's confirm reads as a dialog named by the page's site and
        # described by its text; its 确定 answers it.
        boxes = find_all(app, named("地址", "text"), [])
        if boxes:
            click(boxes[0], 1)
            xdotool("key", "--clearmodifiers", "ctrl+a")
            xdotool("type", "--delay", "10", httpd.url("/ask.html"))
            xdotool("key", "Return")
        site = httpd.url("/").split("/")[2]
        dialogs = wait_for(named(site + " 上的网页显示：", "dialog"),
                           "a page's confirm reads as a dialog named by the page's site")
        if dialogs:
            results.check(dialogs[0].description == ASK_QUESTION,
                          "the dialog's description is the page's text (%r)"
                          % dialogs[0].description)
            results.check(bool(find_all(dialogs[0], named(ASK_QUESTION, "label"), [])),
                          "the page's text is read in the dialog")
            results.check(bool(find_all(dialogs[0], named("取消", "push button"), [])),
                          "the dialog has a 取消 button")
            oks = find_all(dialogs[0], named("确定", "push button"), [])
            results.check(bool(oks), "the dialog has a 确定 button")
            if oks:
                oks[0].queryAction().doAction(0)
            wait_for(lambda n: role(n) == "page tab" and n.name.strip() == "答:true",
                     "确定 answers the page's confirm: its title reads 答:true")

        # Exit from the menu, as a screen reader user would, leaves nothing behind.
        engine = descendants(program.pid)
        results.check(bool(engine), "the page runs in web processes of the program")
        exits = find_all(app, named("退出(X)", "menu item"), [])
        if exits:
            action = exits[0].queryAction()
            action.doAction(0)
        try:
            code = program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            code = None
        results.check(code == 0, "退出(X) ends the program with exit code 0 (%r)" % code)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and any(alive(p) for p in engine):
            time.sleep(0.2)
        results.check(not any(alive(p) for p in engine), "no web process outlives the program")
        log.seek(0)
        complaints = toolkit_complaints(log.read().decode("utf-8", "replace"))
        results.check(not complaints, "the toolkit did not complain %r" % complaints)
        close_with_the_close_box(run, results)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        httpd.__exit__(None, None, None)
    print("all checks passed" if not results.items else "%d checks failed" % len(results.items))
    return 1 if results.items else 0


def states(node):
    """The node's states as it reports them now, not as last cached."""
    node.clearCache()
    return node.getState()


def check_the_page_is_reached(app, results, wait_for, wait_until):
    """The page's own tree hangs in the window's, nothing in the page area
    reads disabled, and Tab and F6 take the keyboard into the page and out."""
    import pyatspi

    pages = find_all(app, lambda n: n.name == "页面" and role(n) != "label", [])
    if not pages:
        return
    page = pages[0]
    wait_for(lambda n: role(n) == "document web" and n.name == HOME_TITLE,
             "the page's document is in the window's tree")
    links = wait_for(lambda n: role(n) == "link" and n.name == LINK_TEXT,
                     "the page's link is in the window's tree")
    fields = wait_for(lambda n: role(n) == "entry" and n.name == FIELD_NAME,
                      "the page's field is in the window's tree")
    page_states = states(page)
    for state, name in ((pyatspi.STATE_ENABLED, "enabled"), (pyatspi.STATE_SENSITIVE, "sensitive"),
                        (pyatspi.STATE_SHOWING, "showing"), (pyatspi.STATE_FOCUSABLE, "focusable")):
        results.check(page_states.contains(state), "the page reads %s" % name)
    # What is shown or takes the focus; the engine's root of the page's
    # tree, nameless between the window's page and the document, is neither.
    disabled = [role(n) + " " + n.name for n in find_all(page, lambda n: True, [])
                if (states(n).contains(pyatspi.STATE_SHOWING)
                    or states(n).contains(pyatspi.STATE_FOCUSABLE))
                and not (states(n).contains(pyatspi.STATE_ENABLED)
                         and states(n).contains(pyatspi.STATE_SENSITIVE))]
    results.check(not disabled, "nothing in the page area reads disabled (%r)" % disabled)

    def focused(node):
        return states(node).contains(pyatspi.STATE_FOCUSED)

    boxes = find_all(app, lambda n: n.name == "地址" and role(n) == "text", [])
    if not boxes or not links or not fields:
        return
    box = boxes[0]
    extents = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2))
    xdotool("click", "1")
    wait_until(lambda: focused(box), "the address box takes the focus")
    xdotool("key", "--clearmodifiers", "Tab")
    wait_until(lambda: focused(links[0]), "Tab from the address box reaches the page's link")
    results.check(focused(page), "the page reads focused while its link has the focus")
    xdotool("key", "--clearmodifiers", "Tab")
    wait_until(lambda: focused(fields[0]), "Tab goes on to the page's field")
    xdotool("key", "--clearmodifiers", "shift+Tab")
    wait_until(lambda: focused(links[0]), "Shift+Tab comes back to the link")
    xdotool("key", "--clearmodifiers", "shift+Tab")
    wait_until(lambda: focused(box), "Shift+Tab from the page's first control leaves for the address box")
    xdotool("key", "--clearmodifiers", "Tab")
    wait_until(lambda: focused(links[0]), "Tab into the page once more reaches the link again")
    xdotool("key", "--clearmodifiers", "shift+Tab")
    wait_until(lambda: focused(box), "and Shift+Tab leaves it again")
    xdotool("key", "--clearmodifiers", "F6")
    wait_until(lambda: focused(page), "F6 from the address box takes the focus into the page")
    xdotool("key", "--clearmodifiers", "F6")
    wait_until(lambda: focused(box), "F6 from the page comes back to the address box")


def check_what_a_screen_reader_says(app, results):
    """Orca, started after the program as a member may start it, says the
    page and its link when Tab enters the page, and never calls the page
    grayed; read from what Orca records it speaks."""
    import pyatspi

    if shutil.which("orca") is None:
        print("skip what a screen reader says: orca is not installed", flush=True)
        return
    boxes = find_all(app, lambda n: n.name == "地址" and role(n) == "text", [])
    if not boxes:
        return
    record = tempfile.NamedTemporaryFile(suffix=".debug", delete=False).name
    complaints = tempfile.TemporaryFile()
    orca = subprocess.Popen(["orca", "--replace", "--debug-file=" + record],
                            stdout=subprocess.DEVNULL, stderr=complaints)

    def spoken():
        with open(record, encoding="utf-8", errors="replace") as f:
            return [line.split("SPEECH OUTPUT: ", 1)[1].strip() for line in f
                    if "SPEECH OUTPUT: " in line]

    def heard(words, times=1, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if sum(words in line for line in spoken()) >= times:
                return True
            # Orca writes its record in blocks: a Shift, which it records at
            # length and the program leaves alone, pushes the last block out.
            xdotool("key", "shift")
            time.sleep(0.3)
        return sum(words in line for line in spoken()) >= times

    def wait_to_hear(words, what, times=1, timeout=60):
        results.check(heard(words, times, timeout), what)

    def focused(node):
        return states(node).contains(pyatspi.STATE_FOCUSED)

    try:
        # Orca itself does not always start on a busy machine; the checks
        # above through AT-SPI stand without it.
        if not heard("Screen reader on", timeout=180):
            complaints.seek(0)
            print("skip what a screen reader says: Orca did not start (%r)"
                  % complaints.read().decode("utf-8", "replace")[-800:], flush=True)
            return
        if not focused(boxes[0]):
            xdotool("key", "--clearmodifiers", "F6")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not focused(boxes[0]):
            time.sleep(0.2)
        xdotool("key", "--clearmodifiers", "Tab")
        wait_to_hear("'%s link" % LINK_TEXT, "Tab from the address box: Orca says the page's link")
        titles = sum("'%s." % HOME_TITLE in line for line in spoken())
        xdotool("key", "--clearmodifiers", "F6")
        wait_to_hear("地址 text", "F6 out of the page: Orca says the address box")
        xdotool("key", "--clearmodifiers", "F6")
        # The page, then its title: "页面." "<title>."
        wait_to_hear("'%s." % HOME_TITLE, "F6 into the page: Orca says the page and its title",
                     times=titles + 1)
        grayed = [line for line in spoken() if "grayed" in line]
        results.check(not grayed, "Orca never says a part of the window is grayed (%r)" % grayed)
    finally:
        orca.terminate()
        orca.wait()
        os.remove(record)


def close_with_the_close_box(run, results):
    """Runs the program again with a window manager, opens a second tab and
    ends the program with the window's close box."""
    import pyatspi

    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    log = tempfile.TemporaryFile()
    program = subprocess.Popen([os.path.join(run, "tavern-browser")], cwd=run, stderr=log)
    try:
        app = application(lambda candidate: candidate.get_process_id() == program.pid)
        results.check(app is not None, "the second run is on the accessibility bus")
        if app is None:
            return

        def shown_tabs():
            return find_all(app, lambda n: role(n) == "page tab" and n.name.strip() == HOME_TITLE
                            and n.getState().contains(pyatspi.STATE_SHOWING), [])

        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not shown_tabs():
            time.sleep(0.3)
        homes = find_all(app, lambda n: n.name == "首页(H)" and role(n) == "menu item", [])
        if homes:
            homes[0].queryAction().doAction(0)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and len(shown_tabs()) < 2:
            time.sleep(0.3)
        results.check(len(shown_tabs()) == 2, "the second run has two pages open")
        windows = xdotool("search", "--onlyvisible", "--pid", str(program.pid), "--name",
                          "酒馆浏览器").split()
        if windows:
            xdotool("windowactivate", "--sync", windows[0], check=False)
            xdotool("key", "--clearmodifiers", "alt+F4")
        try:
            code = program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            code = None
        results.check(code == 0, "the close box ends the program with exit code 0 (%r)" % code)
        log.seek(0)
        complaints = toolkit_complaints(log.read().decode("utf-8", "replace"))
        results.check(not complaints, "the toolkit did not complain at the close box %r" % complaints)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        wm.terminate()
        wm.wait()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        sys.exit(inner(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(outer(os.path.abspath(sys.argv[1])))
