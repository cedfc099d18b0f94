"""Lumek.exe on the virtual desktop: its two windows, one copy per session, the orb's frames
under the real mouse, the right-click menu with the autostart option and the credits box, and
a start without the image strip.

The product is laid out as the installer lays it out (C:\\Program Files\\Lumek\\ with
Resources\\Flag.png) by copying the built files; orbprobe.exe looks at its windows from inside
the prefix, and what the orb shows is read from the prefix's display. The orb sits on the
Start button of tests/product's stand-in shell, whose taskbar leaves the whole orb on the
screen (Wine's own taskbar is too low for that).
"""
import re
import time
import unittest

from winelab import Prefix
from winelab.lumek import PRODUCT, QUOTED_PRODUCT, RUN_KEY, install_product
from winelab.orb import (FRAME_HEIGHT, FRAME_WIDTH, HOVER, ORB_CENTRE, PRESSED, REST,
                         choose_from_orb_menu, frame_on_screen, open_orb_menu, orbprobe)
from winelab.standin import StandInShell

WS_CLIPSIBLINGS = 0x04000000  # the system adds it to every top-level window
AWAY = (600, 400)             # a point of the desktop far from the orb


def fields(line):
    return dict(re.findall(r"(\w+)=(\S*)", line))


def rectangle(window):
    return tuple(int(v) for v in window["rect"].split(","))


class ProductCase(unittest.TestCase):
    """One prefix for the class; each test starts its own product and ends it."""
    with_image = True

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix(shell_taskbar=False)
        install_product(cls.prefix, image=cls.with_image)
        cls.shell = StandInShell(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        cls.shell.exit()
        cls.prefix.close()

    def setUp(self):
        self.process = None
        self.set_autostart(None)
        self.prefix.xdotool("mousemove", *AWAY)

    def tearDown(self):
        self.stop()

    def stop(self):
        """Ends the product if a test left it running."""
        if self.process is None:
            return
        if self.running():
            self.prefix.run_wine("taskkill", "/f", "/im", "Lumek.exe")
        self.assertTrue(self.prefix.wait_for(lambda: not self.running()))
        self.process.wait(timeout=30)
        self.process = None

    def probe(self, *args):
        return orbprobe(self.prefix, *args)

    def start(self):
        self.process = self.prefix.start_wine(PRODUCT)

    def running(self):
        return bool(self.prefix.processes("Lumek.exe"))

    def windows(self):
        found = {}
        for line in self.probe("windows").splitlines():
            role, _, rest = line.partition(" ")
            found[role] = None if rest == "none" else fields(rest)
        return found

    def set_autostart(self, data):
        if data is None:
            self.prefix.reg_delete(RUN_KEY, "Lumek")
        else:
            self.prefix.reg_add(RUN_KEY, "Lumek", data)

    def autostart(self):
        return self.prefix.reg_query(RUN_KEY, "Lumek")


class RunningOrbTest(ProductCase):
    def start_orb(self):
        """Starts the product and waits until its orb shows a frame; returns its rectangle."""
        self.start()
        return self.wait_for_orb()

    def wait_for_orb(self):
        def orb_showing_a_frame():
            orb = self.windows()["orb"]
            if orb is None or orb["visible"] != "1":
                return None
            left, top, right, bottom = rectangle(orb)
            return (right - left, bottom - top) == (FRAME_WIDTH, FRAME_HEIGHT) and orb
        orb = self.prefix.wait_for(orb_showing_a_frame, timeout=20)
        self.assertTrue(orb, f"no orb of {FRAME_WIDTH} x {FRAME_HEIGHT} shown: {self.windows()}")
        return rectangle(orb)

    def frame_on_screen(self, rect):
        return frame_on_screen(self.prefix, rect)

    def wait_for_frame(self, rect, expected):
        shown = self.prefix.wait_for(lambda: self.frame_on_screen(rect)[0] == expected and
                                     self.frame_on_screen(rect), timeout=5)
        self.assertTrue(shown, f"frame {expected} not shown: {self.frame_on_screen(rect)}")
        self.assertLess(shown[1], 4.0, "the screen does not show the strip's pixels")

    def open_menu(self, rect):
        return rectangle(fields(open_orb_menu(self.prefix, rect)))

    def menu_rows(self, menu):
        """For each of the menu's three rows: whether its text and a check mark show, told by
        dark pixels right and left of where the text begins."""
        left, top, right, bottom = menu
        width, row_height = right - left, (bottom - top) // 3
        pixels = self.prefix.screen_rgb(left, top, width, bottom - top)

        def dark(row, columns):
            return any(sum(pixels[y * width + x]) < 200 for x in columns
                       for y in range(row * row_height + 2, (row + 1) * row_height - 1))
        return [(dark(row, range(20, width - 3)), dark(row, range(3, 18))) for row in range(3)]

    def start_item_checked(self, rect):
        """Opens the menu, reads the "&Start With Windows" check mark and closes the menu."""
        menu = self.open_menu(rect)
        rows = self.prefix.wait_for(lambda: all(text for text, _ in self.menu_rows(menu)) and
                                    self.menu_rows(menu), timeout=5)
        self.probe("keys", "escape")
        self.assertTrue(rows, "the menu shows no text")
        self.assertEqual([mark for _, mark in rows[:2]], [False, False],
                         "a check mark on Exit or About")
        return rows[2][1]

    def choose(self, rect, downs):
        choose_from_orb_menu(self.prefix, rect, downs)

    def test_windows_after_start(self):
        self.start_orb()
        found = self.windows()
        owner, orb = found["owner"], found["orb"]
        self.assertEqual(owner["class"].upper(), "BUTTON")
        self.assertEqual(owner["name"], "LUMEK40615392")
        self.assertEqual(int(owner["style"], 16) & ~WS_CLIPSIBLINGS, 0x80000000)
        self.assertEqual(int(owner["exstyle"], 16), 0)
        self.assertEqual(int(owner["owner"], 16), 0)
        self.assertEqual(owner["visible"], "0")
        self.assertEqual(orb["class"], "LUMEK_WIN")
        self.assertEqual(orb["name"], "")
        self.assertEqual(int(orb["style"], 16) & ~WS_CLIPSIBLINGS, 0x90000000)
        self.assertEqual(int(orb["exstyle"], 16), 0x80088)
        self.assertEqual(orb["owner"], owner["hwnd"])
        self.assertEqual(orb["visible"], "1")

    def test_one_copy_runs_per_session(self):
        """Copies started together leave one running with one orb; the others end on their own,
        with no window and no message. Once that copy has ended, by its Exit command or
        killed, the next one runs."""
        copies = [self.prefix.start_wine(PRODUCT) for _ in range(3)]
        self.process = copies[0]
        self.addCleanup(lambda: [copy.wait(timeout=30) for copy in copies])

        def running():
            return [copy for copy in copies if copy.poll() is None]
        self.assertTrue(self.prefix.wait_for(lambda: len(running()) == 1, timeout=30),
                        f"{len(running())} copies run")
        self.process = running()[0]
        self.assertEqual([copy.returncode for copy in copies if copy is not self.process], [0, 0])
        rect = self.wait_for_orb()
        self.assertEqual(self.shell.state()["orbs"], "1")

        self.choose(rect, 1)
        self.assertEqual(self.process.wait(timeout=30), 0)
        self.start_orb()
        self.stop()
        self.start_orb()
        self.assertEqual(len(self.prefix.processes("Lumek.exe")), 1)

    def test_frames_follow_the_mouse(self):
        rect = self.start_orb()
        self.wait_for_frame(rect, REST)
        self.prefix.xdotool("mousemove", rect[0] + ORB_CENTRE[0], rect[1] + ORB_CENTRE[1])
        self.wait_for_frame(rect, HOVER)
        self.prefix.xdotool("mousemove", rect[0] + ORB_CENTRE[0] + 5, rect[1] + ORB_CENTRE[1] + 5)
        time.sleep(0.5)
        self.assertEqual(self.frame_on_screen(rect)[0], HOVER)
        self.prefix.xdotool("mousemove", *AWAY)
        self.wait_for_frame(rect, REST)

    def test_the_orb_lights_up_again_after_its_menus(self):
        """The Start menu opened from the orb and closed, then an item chosen from the orb's
        own menu: when the mouse comes back, the orb lights up. (The menu's loop can end the
        orb's leave tracking without a leave; an orb that went on believing the mouse on it
        stayed dark.)"""
        rect = self.start_orb()
        self.wait_for_frame(rect, REST)
        on_orb = (rect[0] + ORB_CENTRE[0], rect[1] + ORB_CENTRE[1])
        # A lost leave comes now and then, not every time: several rounds.
        for _ in range(5):
            self.prefix.xdotool("mousemove", *on_orb)
            self.wait_for_frame(rect, HOVER)
            self.prefix.xdotool("click", "1")
            self.wait_for_frame(rect, PRESSED)
            self.prefix.xdotool("mousemove", *AWAY)
            self.shell.run("menu", "hide")
            self.wait_for_frame(rect, REST)
            self.choose(rect, 3)
            self.prefix.xdotool("mousemove", *AWAY)
            self.wait_for_frame(rect, REST)
            self.prefix.xdotool("mousemove", *on_orb)
            self.wait_for_frame(rect, HOVER)

    def test_check_mark_and_toggle_follow_the_registry(self):
        other_case = QUOTED_PRODUCT.replace("Lumek.exe", "lumek.exe")
        cases = [
            # value found at start, check mark at start, value after choosing the item
            (None, False, QUOTED_PRODUCT),
            (QUOTED_PRODUCT, True, None),
            (PRODUCT, True, None),  # the bare path an older copy wrote
            (other_case, False, QUOTED_PRODUCT),
            (r"C:\Other\Lumek\Lumek.exe", False, QUOTED_PRODUCT),
        ]
        for before, checked, after in cases:
            with self.subTest(value=before):
                self.set_autostart(before)
                rect = self.start_orb()
                self.assertEqual(self.start_item_checked(rect), checked)
                self.choose(rect, 3)
                self.assertTrue(self.prefix.wait_for(lambda: self.autostart() == after),
                                self.autostart())
                self.assertEqual(self.start_item_checked(rect), after is not None)
                self.stop()

    def test_start_with_windows_twice_leaves_no_value(self):
        rect = self.start_orb()
        for expected in (QUOTED_PRODUCT, None):
            self.choose(rect, 3)
            self.assertTrue(self.prefix.wait_for(lambda: self.autostart() == expected))
            self.assertEqual(self.start_item_checked(rect), expected is not None)

    def test_about_shows_the_credits_owned_by_the_orb(self):
        rect = self.start_orb()
        orb = self.windows()["orb"]
        self.choose(rect, 2)
        box = dict(line.split("=", 1) for line in self.probe("box", "About").splitlines())
        lines = box["text"].split("\\r\\n")
        self.assertEqual(lines[0], "Lumek 1 by the Lumek developers")
        self.assertEqual(len(lines), 2)
        self.assertIn("quality", lines[1])
        self.assertEqual(box["owner"], orb["hwnd"])
        self.assertTrue(box["icon"].startswith("information differences=0 "), box["icon"])
        self.probe("close-box", "About")
        time.sleep(0.5)
        self.assertTrue(self.running())
        self.assertIsNotNone(self.windows()["orb"])

    def test_exit_ends_the_process(self):
        rect = self.start_orb()
        self.choose(rect, 1)
        self.assertTrue(self.prefix.wait_for(lambda: not self.running()),
                        "Lumek.exe still runs after Exit")
        self.assertEqual(self.process.wait(timeout=30), 0)


class MissingImageTest(ProductCase):
    with_image = False

    def test_message_and_no_window_then_the_process_ends(self):
        self.start()
        box = dict(line.split("=", 1) for line in self.probe("box", "Lumek").splitlines())
        self.assertEqual(box["caption"], "Lumek")
        self.assertEqual(box["text"], "A problem occured when trying to load PNG resources")
        self.assertEqual(int(box["owner"], 16), 0)
        self.assertTrue(box["icon"].startswith("exclamation differences=0 "), box["icon"])
        self.assertEqual(self.windows(), {"owner": None, "orb": None})
        self.assertTrue(self.running())
        self.probe("close-box", "Lumek")
        self.assertTrue(self.prefix.wait_for(lambda: not self.running()))


if __name__ == "__main__":
    unittest.main()
