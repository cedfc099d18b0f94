"""The installed product on a taskbar: the orb takes the Start button's place on each side of
the screen, makes room in the band area, shows its pressed frame while the Start menu is open,
opens the menu on a left click, follows the taskbar and the topmost rule, takes over a
restarted taskbar, shows itself only while it has a Start button to cover, and gives the
taskbar back when it ends; on the taskbar of Windows Vista and 7 and on one shaped as
Windows 10's.

The taskbar is tests/taskbar's stand-in shell (Wine's own lays itself out anew whenever it
likes and has no Start menu window), in a prefix whose own taskbar is off. Each test starts
its own stand-in and product and ends both. The scenarios run here in a 32-bit prefix, and in
test_taskbar64.py in a 64-bit one.
"""
import time
import unittest

from winelab import Prefix
from winelab.lumek import install_product, product
from winelab.orb import (FRAME_HEIGHT, FRAME_WIDTH, HOVER, ORB_CENTRE, PRESSED, REST, StandInShell,
                         choose_from_orb_menu, frame_on_screen, rect_of, rect_text, taskbar_state,
                         wait_for_frame)

AWAY = (800, 520)      # away from the orb, the taskbars, the Start menu and the cover window
BAND_LEFT = 77 + 16    # the strip's width + 16
# How long the orb may take to see what its 100 ms timer watches, and its 999 ms one.
FAST_WAIT, SLOW_WAIT = 1.0, 3.0


def orb_corner(state):
    return None if state["orb"] == "none" else rect_of(state["orb"])[:2]


def orb_size(state):
    if state["orb"] == "none":
        return None
    left, top, right, bottom = rect_of(state["orb"])
    return right - left, bottom - top


def corner_for(state):
    """Where the orb's corner belongs: 8 right of and 7 above the Start button's."""
    left, top, _, _ = rect_of(state["button"])
    return left + 8, top - 7


class TaskbarCase(unittest.TestCase):
    """One prefix of the class's architecture for the class, with the product installed."""
    arch = "win32"
    hook_library = True
    # The stand-in's shape (an option of its serve command; None: the taskbar of Vista and 7)
    # and the class of its Start menu.
    shape = None
    start_menu_class = "DV2ControlHost"

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix(arch=cls.arch, shell_taskbar=False)
        cls.install()

    @classmethod
    def install(cls):
        install_product(cls.prefix, hook_library=cls.hook_library)

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()

    def setUp(self):
        self.shell = None
        self.product = None
        self.prefix.xdotool("mousemove", *AWAY)

    def tearDown(self):
        self.kill_product()
        self.end_shell()

    def start_shell(self, dock="bottom", shape=None, plain=False):
        """Starts a stand-in of the class's shape, or of that shape; plain: its taskbar and the
        windows that cover it are not topmost."""
        options = [option for option in (shape or self.shape, plain and "plain") if option]
        self.shell = StandInShell(self.prefix, dock, options)
        return self.shell

    def end_shell(self):
        if self.shell is not None:
            self.shell.exit()
            self.shell = None

    def start_product(self):
        """Starts the product and waits until it has taken over the stand-in's taskbar."""
        self.product = self.prefix.start_wine(product(self.prefix))
        return self.wait_for_takeover(timeout=20)

    def running(self):
        return bool(self.prefix.processes("Lumek.exe"))

    def wait_for_product_end(self):
        self.assertTrue(self.prefix.wait_for(lambda: not self.running()), "Lumek.exe still runs")
        code = self.product.wait(timeout=30)
        self.product = None
        return code

    def kill_product(self):
        # From Linux: a 32-bit taskkill, which is what `wine taskkill` runs in either prefix,
        # does not see a 64-bit process under Wine.
        if self.product is None:
            return
        if self.running():
            self.prefix.kill("Lumek.exe")
        self.wait_for_product_end()

    def taken_over(self, state):
        subclassed = "1" if self.hook_library else "0"
        return (state["shell"] == "1" and state["button_visible"] == "0" and
                state["subclassed"] == subclassed and orb_corner(state) == corner_for(state) and
                state["orb_visible"] == "1")

    def wait_for_takeover(self, timeout):
        """Waits until the Start button is hidden, the taskbar subclassed (when the library is
        there) and the orb shown with its corner at the button's left + 8, top - 7; returns the
        state."""
        state = self.prefix.wait_for(lambda: self.taken_over(s := self.shell.state()) and s,
                                     timeout=timeout)
        self.assertTrue(state, f"taskbar not taken over: {self.shell.state()}")
        return state

    def wait_for_state(self, condition, timeout, message):
        """Waits until the state (the stand-in's, or what there is without one) meets the
        condition; returns it."""
        state = self.prefix.wait_for(lambda: condition(s := taskbar_state(self.prefix)) and s,
                                     timeout=timeout)
        self.assertTrue(state, f"{message}: {taskbar_state(self.prefix)}")
        return state

    def assert_frame(self, corner, expected, timeout):
        shown = wait_for_frame(self.prefix, corner, expected, timeout=timeout)
        self.assertTrue(shown,
                        f"frame {expected} not shown: {frame_on_screen(self.prefix, corner)}")
        self.assertLess(shown[1], 4.0, "the screen does not show the strip's pixels")

    def click_orb(self, corner):
        self.prefix.xdotool("mousemove", corner[0] + ORB_CENTRE[0], corner[1] + ORB_CENTRE[1],
                            "click", "1")

    def follows_moves(self):
        """Moves the taskbar about the screen and waits each time for the orb to follow."""
        for place in ((0, 0, 1024, 128), (0, 600, 1024, 728), (0, 640, 1024, 768)):
            self.shell.run("move", rect_text(place))
            self.wait_for_state(lambda s: rect_of(s["taskbar"]) == place and
                                orb_corner(s) == corner_for(s), FAST_WAIT,
                                f"the orb did not follow the taskbar to {place}")

    def exit_from_menu(self, corner):
        choose_from_orb_menu(self.prefix, corner, 1)
        self.assertEqual(self.wait_for_product_end(), 0)


class TaskbarScenarios:
    """What the orb does on a taskbar, for a TaskbarCase of either architecture."""

    def test_orb_takes_the_start_buttons_place_on_each_side(self):
        # dock, where the band area begins afterwards in the taskbar (None: where it was)
        for dock, band_left in (("bottom", BAND_LEFT), ("top", BAND_LEFT), ("left", None),
                                ("right", None)):
            with self.subTest(dock=dock):
                self.start_shell(dock)
                before = rect_of(self.shell.state()["band"])
                self.start_product()
                if band_left is None:
                    time.sleep(0.5)  # several ticks of the timer that moves it
                    self.assertEqual(rect_of(self.shell.state()["band"]), before)
                else:
                    width, height = before[2] - before[0], before[3] - before[1]
                    moved = (band_left, 0, band_left + width, height)
                    self.wait_for_state(lambda s: rect_of(s["band"]) == moved, FAST_WAIT,
                                        "the band area did not make room for the orb")
                self.kill_product()
                self.end_shell()

    def test_pressed_frame_while_the_start_menu_is_open(self):
        self.start_shell()
        corner = orb_corner(self.start_product())
        self.assert_frame(corner, REST, FAST_WAIT)
        self.prefix.xdotool("mousemove", corner[0] + ORB_CENTRE[0], corner[1] + ORB_CENTRE[1])
        self.assert_frame(corner, HOVER, FAST_WAIT)
        # A window over the taskbar first takes the orb out of the topmost windows.
        self.shell.run("foreground", "cover")
        self.assertEqual(self.shell.state()["orb_topmost"], "0")

        self.shell.run("menu", "show")
        self.assert_frame(corner, PRESSED, FAST_WAIT)
        self.wait_for_state(lambda s: s["orb_topmost"] == "1", FAST_WAIT,
                            "the orb is not topmost while the Start menu is open")

        self.shell.run("menu", "hide")
        self.assert_frame(corner, REST, FAST_WAIT)
        time.sleep(0.5)
        self.assertEqual(frame_on_screen(self.prefix, corner)[0], REST,
                         "the mouse over the orb brought the hover frame back")

    def test_left_click_opens_the_start_menu_unless_it_is_open(self):
        self.start_shell()
        corner = orb_corner(self.start_product())
        self.click_orb(corner)
        self.wait_for_state(lambda s: s["menu_visible"] == "1" and s["tasklist"] == "1",
                            FAST_WAIT, "the click did not open the Start menu")
        self.assert_frame(corner, PRESSED, FAST_WAIT)

        self.click_orb(corner)
        time.sleep(0.5)
        state = self.shell.state()
        self.assertEqual((state["tasklist"], state["menu_visible"]), ("1", "1"),
                         "a click while the Start menu was open reached the taskbar")

    def test_orb_follows_the_taskbar(self):
        self.start_shell()
        self.start_product()
        self.follows_moves()

    def test_topmost_rule_follows_the_foreground_window(self):
        self.start_shell()
        self.start_product()
        # foreground window, orb topmost afterwards
        cases = (("cover", "0"), ("taskbar", "1"), ("cover", "0"), ("menu", "1"))
        classes = {"cover": "LumekStandInCover", "taskbar": "Shell_TrayWnd",
                   "menu": self.start_menu_class}
        for window, topmost in cases:
            with self.subTest(foreground=window):
                self.shell.run("foreground", window)
                state = self.shell.state()
                self.assertEqual(state["orb_topmost"], topmost)
                # The orb is restacked without taking the activation; while the Start menu is
                # open that happens every 100 ms.
                time.sleep(0.3)
                self.assertEqual(self.shell.state()["foreground"], classes[window])

    def test_restarted_taskbar_is_taken_over(self):
        self.start_shell("bottom")
        self.start_product()
        for dock in ("top", "bottom"):
            with self.subTest(dock=dock):
                self.end_shell()
                self.start_shell(dock)
                self.wait_for_takeover(timeout=SLOW_WAIT)

    def test_taskbar_gone_for_a_while_is_taken_over_when_it_comes_back(self):
        self.start_shell("bottom")
        self.start_product()
        self.end_shell()
        # Wine's own taskbar, hidden, is all there is then: nothing for the orb to cover.
        self.wait_for_state(lambda s: s["orb_visible"] == "0", SLOW_WAIT,
                            "the orb still shows with the taskbar gone")
        time.sleep(2.5)  # more than two ticks of the slow timer with no taskbar of ours
        self.assertTrue(self.running())
        self.assertEqual(taskbar_state(self.prefix)["orb_visible"], "0")
        self.start_shell("top")
        self.wait_for_takeover(timeout=SLOW_WAIT)

    def test_no_orb_until_there_is_a_start_button_to_cover(self):
        # A taskbar with no Start button window, as Windows 11's.
        self.start_shell(shape="windows11")
        self.product = self.prefix.start_wine(product(self.prefix))
        self.wait_for_state(lambda s: orb_size(s) == (FRAME_WIDTH, FRAME_HEIGHT), 20,
                            "the product has not made its orb")
        time.sleep(2.5)  # more than two ticks of the slow timer that looks for the Start button
        state = self.shell.state()
        self.assertEqual((state["orb_visible"], state["subclassed"]), ("0", "0"))
        # A taskbar with a Start button takes its place.
        self.end_shell()
        self.start_shell()
        self.wait_for_takeover(timeout=SLOW_WAIT)

    def test_hung_foreground_window_holds_up_neither_the_taskbar_nor_the_orb(self):
        """A program over the taskbar that stops taking messages: the taskbar still answers
        when it moves, the orb follows it and stays below that program's window."""
        place = (0, 600, 1024, 728)
        # plain: a taskbar that is not kept on top, covered by a window that is not either
        for plain in (False, True):
            with self.subTest(plain=plain):
                try:
                    self.start_shell(plain=plain)
                    self.start_product()
                    self.shell.run("foreground", "hung")
                    state = self.shell.state()
                    self.assertEqual(state["orb_topmost"], "0")
                    self.assertGreater(int(state["z_orb"]), int(state["z_hung"]))
                    # The stand-in gives up on a taskbar that does not answer within its limit.
                    self.shell.run("move", rect_text(place))
                    state = self.wait_for_state(lambda s: rect_of(s["taskbar"]) == place and
                                                orb_corner(s) == corner_for(s), FAST_WAIT,
                                                "the orb did not follow the taskbar")
                    self.assertGreater(int(state["z_orb"]), int(state["z_hung"]),
                                       "the orb came over the window that covers the taskbar")
                    self.shell.run("resume")
                finally:
                    self.kill_product()
                    self.end_shell()

    def test_exit_gives_the_start_button_back(self):
        self.start_shell()
        self.exit_from_menu(orb_corner(self.start_product()))
        state = self.shell.state()
        self.assertEqual((state["subclassed"], state["button_visible"]), ("0", "1"))

    def test_killed_product_leaves_a_working_taskbar_for_the_next_one(self):
        self.start_shell()
        self.start_product()
        self.kill_product()
        self.shell.run("move", "0,600,1024,728")
        self.assertEqual(self.shell.state()["taskbar"], "0,600,1024,728",
                         "the taskbar no longer answers")
        self.start_product()
        self.follows_moves()
        self.exit_from_menu(orb_corner(self.shell.state()))
        state = self.shell.state()
        self.assertEqual((state["subclassed"], state["button_visible"]), ("0", "1"))


class TaskbarTest(TaskbarScenarios, TaskbarCase):
    pass


class Windows10TaskbarTest(TaskbarTest):
    """The same on a taskbar shaped as Windows 10's: its Start button a child of class
    "Start", its Start menu a "Windows.UI.Core.CoreWindow" named "Start" (which Windows 10
    keeps visible and cloaks while closed; Wine cannot cloak, so the stand-in hides it)."""
    shape = "windows10"
    start_menu_class = "Windows.UI.Core.CoreWindow"


class WithoutHookLibraryTest(TaskbarCase):
    """A product folder without StartHook.dll: the orb runs all the same."""
    hook_library = False

    def test_orb_covers_and_follows_the_start_button_unsubclassed(self):
        self.start_shell()
        corner = orb_corner(self.start_product())
        self.follows_moves()
        self.click_orb(corner)
        self.wait_for_state(lambda s: s["menu_visible"] == "1", FAST_WAIT,
                            "the click did not open the Start menu")
        self.assert_frame(corner, PRESSED, FAST_WAIT)
        self.shell.run("menu", "hide")
        self.assert_frame(corner, REST, FAST_WAIT)
        self.exit_from_menu(corner)
        self.assertEqual(self.shell.state()["button_visible"], "1")


if __name__ == "__main__":
    unittest.main()
