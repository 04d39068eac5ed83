"""The program as a process: how it ends, and what it keeps for the next start."""

import os
import shutil
import sys
import tempfile
import time
import unittest

from harness import PageServer, RunFolder, alive, descendants, gbk_config

PROGRAM = None


def page(title):
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title></head>'
            '<body><p>%s</p></body></html>' % (title, title))


class Lifecycle(unittest.TestCase):
    def setUp(self):
        self.server = PageServer({"/home": page("Home"), "/second": page("Second"),
                                  "/saved": page("Saved")})
        self.server.__enter__()
        self.addCleanup(self.server.__exit__)
        self.folder = RunFolder(PROGRAM)
        self.addCleanup(self.folder.remove)
        self.folder.write_config(gbk_config(self.server.url("/home")))

    def start(self):
        program = self.folder.start()
        self.addCleanup(program.kill)
        program.wait_window()
        self.assertTrue(self.server.wait_for("/home"), "the home page was not asked for")
        return program

    def test_closing_the_window_with_pages_open_ends_with_code_zero(self):
        program = self.start()
        # The address box has the focus when the window opens; it shows the
        # home page's address, which the user selects and types over.
        program.key("ctrl+a")
        program.type(self.server.url("/second"))
        program.key("Return")
        self.assertTrue(self.server.wait_for("/second"), "Enter opened no page")
        helpers = descendants(program.process.pid)
        program.key("Escape")
        self.assertEqual(program.wait_exit(), 0)
        self.assertTrue(helpers, "the page's engine processes were not found")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and any(alive(pid) for pid in helpers):
            time.sleep(0.1)
        self.assertEqual([pid for pid in helpers if alive(pid)], [],
                         "engine processes outlived the program")

    def test_the_exit_command_ends_with_code_zero(self):
        program = self.start()
        program.open_menu("alt+f")
        program.key("x")
        self.assertEqual(program.wait_exit(), 0)

    def test_a_home_page_saved_in_the_settings_opens_at_the_next_start(self):
        program = self.start()
        program.open_menu("alt+v")
        program.key("g")
        settings = program.wait_window("首页设置")
        program.type(self.server.url("/saved"), window=settings)
        program.key("Return", window=settings)
        deadline = time.monotonic() + 10
        while b"/saved" not in self.folder.read_config() and time.monotonic() < deadline:
            time.sleep(0.1)
        config = self.folder.read_config()
        self.assertIn(("homepage=" + self.server.url("/saved")).encode("gbk"), config)
        program.focus()
        program.key("Escape")
        self.assertEqual(program.wait_exit(), 0)

        again = self.folder.start()
        self.addCleanup(again.kill)
        again.wait_window()
        self.assertTrue(self.server.wait_for("/saved"), "the saved home page did not open")
        again.key("Escape")
        self.assertEqual(again.wait_exit(), 0)

    def test_started_through_a_link_it_reads_the_config_ini_beside_the_program_file(self):
        # As /usr/bin/tavern-browser leads to the installed program.
        elsewhere = tempfile.mkdtemp(prefix="tavern-e2e-link-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        link = os.path.join(elsewhere, "tavern-browser")
        os.symlink(self.folder.program, link)
        with open(os.path.join(elsewhere, "config.ini"), "wb") as f:
            f.write(gbk_config(self.server.url("/second")))
        program = self.folder.start(program=link)
        self.addCleanup(program.kill)
        program.wait_window()
        self.assertTrue(self.server.wait_for("/home"), "the program's own config.ini was not read")
        program.key("Escape")
        self.assertEqual(program.wait_exit(), 0)
        self.assertNotIn("/second", [r.split("?")[0] for r in self.server.requests])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
