"""The installed product on a taskbar: the orb takes the Start button's place on each side of
the screen, makes room in the band area, shows its pressed frame while the Start menu is open,
opens the menu on a left click, follows the taskbar and the topmost rule, takes over a
restarted taskbar, shows itself only while it has a Start button to cover, and gives the
taskbar back when it ends; on the taskbar of Windows Vista and 7 and on one shaped as
Windows 10's (search box and Task View beside the Start button, which keep their places); and
on one shaped as Windows 11's, where the orb covers the Start button that moves with the
programs' buttons. On Windows 10's and 11's the Start menu is titled as on a French Windows.

The taskbar is tests/product's stand-in shell (Wine's own lays itself out anew whenever it
likes and has no Start menu window), in a prefix whose own taskbar is off. Each test starts
its own stand-in and product and ends both. The scenarios run here in a 32-bit prefix, and in
test_taskbar64.py in a 64-bit one.
"""
import time
import unittest

from winelab import Prefix
from winelab.lumek import install_product, product
from winelab.orb import (FRAME_SIZE, HOVER, PRESSED, REST, ball_centre, ball_of, ball_on_button,
                         choose_from_orb_menu, frame_on_screen, orb_placed, wait_for_frame)
from winelab.standin import (SCALED_LAYOUT, SECONDARY, TWO_MONITORS, StandInShell, rect_of,
                             rect_text, start_secondary_taskbar, taskbar_state)

AWAY = (800, 520)      # away from the orb, the taskbars, the Start menu and the cover window
BAND_LEFT = 77 + 16    # the strip's width + 16
# How long the orb may take to see what its 100 ms timer watches, and its 999 ms one; and how
# soon the shell's side of the hook library notices that the product is gone (four times a
# second). Each many times the period, as a busy machine runs the rig slowly: how fast the orb
# reacts is the bench's to measure, not these scenarios'.
FAST_WAIT, SLOW_WAIT = 2.0, 4.0
GIVE_BACK_WAIT = 3.0


def orb_corner(state):
    return None if state["orb"] == "none" else rect_of(state["orb"])[:2]


def orb_rect(state):
    return rect_of(state["orb"])


def orb_size_of(orb):
    return orb[2] - orb[0], orb[3] - orb[1]


def orb_size(state):
    return None if state["orb"] == "none" else orb_size_of(orb_rect(state))


class TaskbarCase(unittest.TestCase):
    """One prefix of the class's architecture for the class, with the product installed."""
    arch = "win32"
    hook_library = True
    # The stand-in's shape (an option of its serve command; None: the taskbar of Vista and 7)
    # and the class of its Start menu.
    shape = None
    start_menu_class = "DV2ControlHost"
    # Whether the orb stands for the Start button as on Vista and 7 (its corner 8 right of and
    # 7 above the button's, the band area moved to its right) or with its ball on the button.
    classic = True
    # The system's scaling, in dots per inch, when not 96 (100 %), and the screen's size, when
    # not the rig's.
    dpi = None
    screen = None

    @classmethod
    def setUpClass(cls):
        cls.prefix = Prefix(arch=cls.arch, shell_taskbar=False, dpi=cls.dpi, screen=cls.screen)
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

    def start_shell(self, dock="bottom", shape=None, plain=False, secondary=None):
        """Starts a stand-in of the class's shape, or of that shape; plain: its taskbar and the
        windows that cover it are not topmost; secondary: the rectangle of a secondary taskbar
        that the shell's own thread holds."""
        options = [option for option in (shape or self.shape, plain and "plain",
                                         secondary and "secondary=" + rect_text(secondary))
                   if option]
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
                state["subclassed"] == subclassed and self.orb_in_place(state) and
                state["orb_visible"] == "1")

    def orb_in_place(self, state):
        return orb_placed(state) if self.classic else orb_placed(state, ball_on_button)

    def wait_for_takeover(self, timeout):
        """Waits until the Start button is hidden, the taskbar subclassed (when the library is
        there) and the orb shown in its place (orb_in_place); returns the state."""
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

    def assert_frame(self, orb, expected, timeout):
        """Waits until the orb with that rectangle shows the frame."""
        corner, size = orb[:2], orb_size_of(orb)
        shown = wait_for_frame(self.prefix, corner, expected, timeout=timeout, size=size)
        self.assertTrue(shown, f"frame {expected} not shown: "
                               f"{frame_on_screen(self.prefix, corner, size)}")
        # Drawn smaller, the frames are resampled otherwise than the test's copies are.
        self.assertLess(shown[1], 4.0 if size == FRAME_SIZE else 12.0,
                        "the screen does not show the strip's pixels")

    def point_at_orb(self, orb, *click):
        self.prefix.xdotool("mousemove", *ball_centre(orb), *click)

    def click_orb(self, orb):
        self.point_at_orb(orb, "click", "1")

    def open_start_menu_with_a_click(self):
        """Starts a shell and the product, clicks the orb and waits until the Start menu is
        open and the orb shows pressed; the orb's rectangle."""
        self.start_shell()
        orb = orb_rect(self.start_product())
        self.click_orb(orb)
        self.wait_for_state(lambda s: s["menu_visible"] == "1" and s["tasklist"] == "1",
                            FAST_WAIT, "the click did not open the Start menu")
        self.assert_frame(orb, PRESSED, FAST_WAIT)
        return orb

    def after_a_tick_with_the_start_menu_closed(self, orb):
        """Returns once the orb's timer has seen the Start menu closed after the product took
        the taskbar over: the orb shows pressed while the menu is open and at rest again after.
        """
        self.shell.run("menu", "show")
        self.assert_frame(orb, PRESSED, FAST_WAIT)
        self.shell.run("menu", "hide")
        self.assert_frame(orb, REST, FAST_WAIT)

    def follows_moves(self):
        """Moves the taskbar about the screen, keeping its height, and waits each time for the
        orb to follow."""
        taskbar = rect_of(self.shell.state()["taskbar"])
        height = taskbar[3] - taskbar[1]
        for place in ((0, 0, 1024, height), (0, 600, 1024, 600 + height),
                      (0, 768 - height, 1024, 768)):
            self.shell.run("move", rect_text(place))
            self.wait_for_state(lambda s: rect_of(s["taskbar"]) == place and
                                self.orb_in_place(s), FAST_WAIT,
                                f"the orb did not follow the taskbar to {place}")

    def exit_from_menu(self, corner):
        choose_from_orb_menu(self.prefix, corner, 1)
        self.assertEqual(self.wait_for_product_end(), 0)


class TaskbarScenarios:
    """What the orb does on a taskbar, for a TaskbarCase of either architecture."""

    def takes_the_start_buttons_place(self, dock):
        """On a taskbar at that edge, the band area makes room for the orb on Vista's and 7's
        shape at the top or the bottom; elsewhere the shell's windows stay where they are."""
        self.start_shell(dock)
        before = self.shell.state()
        orb = orb_rect(self.start_product())
        if self.classic and dock in ("bottom", "top"):
            band = rect_of(before["band"])
            width, height = band[2] - band[0], band[3] - band[1]
            moved = (BAND_LEFT, 0, BAND_LEFT + width, height)
            self.wait_for_state(lambda s: rect_of(s["band"]) == moved, FAST_WAIT,
                                "the band area did not make room for the orb")
            return
        # Their placements are counted: a band area moved and laid out again by the shell
        # would look unmoved.
        self.after_a_tick_with_the_start_menu_closed(orb)
        after = self.shell.state()
        self.assertEqual(after["band_moves"], "0", "the band area was moved")
        for part in ("band", "search", "taskview"):
            self.assertEqual(after[part], before[part], part)

    def test_orb_takes_the_start_buttons_place_on_each_side(self):
        for dock in ("bottom", "top", "left", "right"):
            with self.subTest(dock=dock):
                try:
                    self.takes_the_start_buttons_place(dock)
                finally:
                    self.kill_product()
                    self.end_shell()

    def test_pressed_frame_while_the_start_menu_is_open(self):
        self.start_shell()
        orb = orb_rect(self.start_product())
        self.assert_frame(orb, REST, FAST_WAIT)
        self.point_at_orb(orb)
        self.assert_frame(orb, HOVER, FAST_WAIT)
        # A window over the taskbar first takes the orb out of the topmost windows.
        self.shell.run("foreground", "cover")
        self.assertEqual(self.shell.state()["orb_topmost"], "0")

        self.shell.run("menu", "show")
        self.assert_frame(orb, PRESSED, FAST_WAIT)
        self.wait_for_state(lambda s: s["orb_topmost"] == "1", FAST_WAIT,
                            "the orb is not topmost while the Start menu is open")

        self.shell.run("menu", "hide")
        self.assert_frame(orb, REST, FAST_WAIT)
        time.sleep(0.5)
        self.assertEqual(frame_on_screen(self.prefix, orb[:2], orb_size_of(orb))[0], REST,
                         "the mouse over the orb brought the hover frame back")

    def test_left_click_opens_the_start_menu_unless_it_is_open(self):
        orb = self.open_start_menu_with_a_click()
        self.click_orb(orb)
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
        # A taskbar with no Start button window, as a shell of another kind may have it.
        self.start_shell(shape="no-start-button")
        self.product = self.prefix.start_wine(product(self.prefix))
        self.wait_for_state(lambda s: orb_size(s) == FRAME_SIZE, 20,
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
                                                self.orb_in_place(s), FAST_WAIT,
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
    """The same on a taskbar shaped as Windows 10's, 40 pixels high: its Start button a child
    of class "Start" with the search box and Task View beside it, which keep their places as
    the band area does; the orb drawn smaller, its ball centred on the button. The Start menu
    is a "Windows.UI.Core.CoreWindow" of a process named StartMenuExperienceHost.exe, titled
    "D\u00e9marrer" (Windows 10 keeps it visible and cloaks it while closed; Wine cannot cloak,
    so the stand-in hides it), beside a window of that class titled "Start" in the shell's own
    process, which is not the Start menu."""
    shape = "windows10"
    start_menu_class = "Windows.UI.Core.CoreWindow"
    classic = False


# The Start glyph that the stand-in's XAML layer draws in the middle of the button, and its
# colour.
GLYPH_SIZE, GLYPH_COLOUR = 20, (0, 120, 215)


class Windows11TaskbarTest(TaskbarCase):
    """A taskbar shaped as Windows 11's, 48 pixels high: a XAML layer draws its buttons, the
    Start button centred with the programs' buttons; its "Start" window lies where that button
    is and moves with it. The Start menu as on the Windows 10 shape."""
    shape = "windows11"
    start_menu_class = "Windows.UI.Core.CoreWindow"
    classic = False

    def glyph_pixels(self, state):
        """The screen's pixels where the stand-in draws the Start glyph."""
        left, top, right, bottom = rect_of(state["button"])
        # The glyph is centred on the button's slot, a pixel wider than its window.
        x, y = (left + right + 1 - GLYPH_SIZE) // 2, (top + bottom - GLYPH_SIZE) // 2
        return self.prefix.screen_rgb(x, y, GLYPH_SIZE, GLYPH_SIZE)

    def test_orb_covers_the_start_button_wherever_the_programs_put_it(self):
        self.start_shell()
        self.assertIn(GLYPH_COLOUR, self.glyph_pixels(self.shell.state()),
                      "the stand-in draws no Start glyph")
        state = self.start_product()
        for programs in (6, 1, 9, 3):
            with self.subTest(programs=programs):
                before = state["button"]
                self.shell.run("programs", str(programs))
                # The button moved; the orb follows it within its fast timer's tick.
                state = self.wait_for_state(
                    lambda s: s["button"] != before and orb_placed(s, ball_on_button), FAST_WAIT,
                    "the orb did not follow the Start button")
                orb, button = orb_rect(state), rect_of(state["button"])
                ball = ball_of(orb)
                self.assertLessEqual(ball[0], button[0], "the button shows left of the ball")
                self.assertGreaterEqual(ball[2], button[2] + 1,
                                        "the button's clickable area shows right of the ball")
                self.assertNotIn(GLYPH_COLOUR, self.glyph_pixels(state),
                                 "the Start glyph shows beside the orb")
                self.assert_frame(orb, REST, FAST_WAIT)
        self.assertEqual(self.shell.state()["band_moves"], "0", "the band area was moved")

    def test_click_opens_the_start_menu_whatever_its_title(self):
        orb = self.open_start_menu_with_a_click()
        self.wait_for_state(lambda s: s["orb_topmost"] == "1", FAST_WAIT,
                            "the orb is not topmost while the Start menu is open")
        self.click_orb(orb)
        time.sleep(0.5)
        self.assertEqual(self.shell.state()["tasklist"], "1",
                         "a click while the Start menu was open reached the taskbar")
        self.shell.run("menu", "hide")
        self.prefix.xdotool("mousemove", *AWAY)
        self.assert_frame(orb, REST, FAST_WAIT)

    def test_exit_gives_the_start_button_back(self):
        self.start_shell()
        self.exit_from_menu(orb_rect(self.start_product())[:2])
        state = self.shell.state()
        self.assertEqual((state["subclassed"], state["button_visible"]), ("0", "1"))


# The orb at 150 %: the strip's frames 1.5 times as large, rounded; its corner 12 right of and
# 11 above the Start button's (8 and 7 at 100 %, 7 rounded away from zero), and the band area 24
# pixels right of it.
SCALED_FRAME, SCALED_OFFSET, SCALED_BAND_GAP = (116, 132), (12, -11), 24
# WINDOWS10_LAYOUTS["bottom"] at 150 %: 60 pixels high, a Start button 72 wide.
SCALED_WINDOWS10_LAYOUT = ((0, 708, 1024, 768), (0, 0, 72, 60), (444, 0, 1000, 60))
# Mean difference per colour channel (0 to 255), on the frame's opaque pixels, between the
# screen and the strip resized by ImageMagick's bilinear filter, the closer of ImageMagick's to
# what Wine's GDI+ draws for the product's high-quality bicubic mode. Measured: 3.3 (3.7 with
# ImageMagick's default filter).
SCALED_TOLERANCE = 5.0


class ScaledDisplayTest(TaskbarCase):
    """A system scaled to 150 % (144 dpi), the taskbar as a shell lays it out there: the orb,
    aware of the scaling, is drawn 1.5 times the strip's frame size at the Start button's place
    at that scaling, with the strip's pixels resampled, not stretched by the system."""
    dpi = 144

    def scaled_orb_in_place(self, state):
        if ("none" in (state["orb"], state["button"]) or state["orb_visible"] != "1" or
                state["button_visible"] != "0"):
            return False
        button = rect_of(state["button"])
        corner = (button[0] + SCALED_OFFSET[0], button[1] + SCALED_OFFSET[1])
        return orb_rect(state) == (*corner, corner[0] + SCALED_FRAME[0],
                                   corner[1] + SCALED_FRAME[1])

    def assert_scaled_frame(self, orb, expected):
        shown = wait_for_frame(self.prefix, orb[:2], expected, timeout=FAST_WAIT,
                               size=SCALED_FRAME, resample="Triangle")
        self.assertTrue(shown, f"frame {expected} not shown: "
                        f"{frame_on_screen(self.prefix, orb[:2], SCALED_FRAME, 'Triangle')}")
        self.assertLess(shown[1], SCALED_TOLERANCE, "the screen does not show the strip's pixels")

    def test_orb_is_drawn_at_the_scaling_on_the_start_button(self):
        self.shell = StandInShell(self.prefix, layout=SCALED_LAYOUT)
        self.product = self.prefix.start_wine(product(self.prefix))
        state = self.wait_for_state(self.scaled_orb_in_place, 20,
                                    "the orb is not 1.5 times its frame size on the Start button")
        orb = orb_rect(state)
        # The band area's place in the taskbar, whose left edge is the screen's.
        self.wait_for_state(lambda s: rect_of(s["band"])[0] == SCALED_FRAME[0] + SCALED_BAND_GAP,
                            FAST_WAIT, "the band area did not make room for the scaled orb")
        self.assert_scaled_frame(orb, REST)
        self.click_orb(orb)
        self.wait_for_state(lambda s: s["menu_visible"] == "1", FAST_WAIT,
                            "a click on the scaled orb did not open the Start menu")
        self.assert_scaled_frame(orb, PRESSED)
        self.shell.run("menu", "hide")
        self.prefix.xdotool("mousemove", *AWAY)
        self.assert_scaled_frame(orb, REST)

    def test_ball_is_centred_on_windows10s_start_button_at_the_scaling(self):
        self.shell = StandInShell(self.prefix, options=["windows10"],
                                  layout=SCALED_WINDOWS10_LAYOUT)
        self.product = self.prefix.start_wine(product(self.prefix))
        state = self.wait_for_state(lambda s: s["orb_visible"] == "1" and
                                    orb_placed(s, ball_on_button), 20,
                                    "the ball is not centred on the Start button")
        # At 150 % the ball (48 pixels high at 100 %) would take 72 of the taskbar's 60: it is
        # drawn as large as fits, larger than at 100 %, where it takes the 40 there.
        ball = ball_of(orb_rect(state))
        self.assertTrue(57 <= ball[3] - ball[1] <= 61, ball)
        self.assertGreater(orb_size(state)[0], FRAME_SIZE[0])


# The secondary taskbar moved to the top of its monitor.
SECONDARY_AT_TOP = (1024, 0, 2048, 40)


def orb_rects(state):
    return [] if state["orb_rects"] == "none" else [rect_of(r) for r in
                                                    state["orb_rects"].split(";")]


def orb_on(state, taskbar, button):
    """The visible orb whose ball is centred on that Start button of that taskbar, or None."""
    if "none" in (state[taskbar], state[button]):
        return None
    return next((orb for orb in orb_rects(state) if ball_on_button(
        {"taskbar": state[taskbar], "button": state[button], "orb": rect_text(orb)})), None)


def secondary_orb(state):
    return orb_on(state, "secondary", "secondary_button")


def primary_orb(state):
    return orb_on(state, "taskbar", "button")


class TwoTaskbarsTest(TaskbarCase):
    """A secondary taskbar ("Shell_SecondaryTrayWnd", with a "Start" button) beside the shell's
    own: the orb on each, each following its own taskbar; a click on the secondary orb clicks
    that taskbar's Start button, and only that orb shows pressed while the menu is open; the
    orb goes with its taskbar and a new taskbar gets one within about a second. Wine shows one
    monitor: the two stand on the two halves of a wide screen."""
    shape = "windows10"
    start_menu_class = "Windows.UI.Core.CoreWindow"
    classic = False
    screen = TWO_MONITORS

    def setUp(self):
        super().setUp()
        self.secondary = None

    def tearDown(self):
        self.end_secondary()
        super().tearDown()

    def start_secondary(self):
        self.secondary = start_secondary_taskbar(self.prefix)

    def end_secondary(self):
        if self.secondary is not None:
            self.shell.run("secondary-exit")
            self.secondary.wait(timeout=30)
            self.secondary = None

    def both_taken_over(self, state):
        return (state["secondary_button_visible"] == "0" and len(orb_rects(state)) == 2 and
                primary_orb(state) is not None and secondary_orb(state) is not None)

    def test_an_orb_on_each_taskbar_that_comes_and_goes_with_it(self):
        self.start_shell()
        self.start_product()
        self.start_secondary()
        state = self.wait_for_state(self.both_taken_over, SLOW_WAIT + 2,
                                    "the secondary taskbar was not taken over")
        self.shell.run("secondary-move", rect_text(SECONDARY_AT_TOP))
        state = self.wait_for_state(
            lambda s: s["secondary"] == rect_text(SECONDARY_AT_TOP) and self.both_taken_over(s),
            FAST_WAIT, "the orb did not follow the secondary taskbar")

        # The mouse over the secondary orb lights that one only.
        second, first = secondary_orb(state), primary_orb(state)
        self.point_at_orb(second)
        self.assert_frame(second, HOVER, FAST_WAIT)
        self.assert_frame(first, REST, FAST_WAIT)
        self.click_orb(second)
        self.wait_for_state(lambda s: s["secondary_clicks"] == "1" and s["menu_visible"] == "1",
                            FAST_WAIT, "the click did not reach the secondary Start button")
        self.assert_frame(second, PRESSED, FAST_WAIT)
        self.assert_frame(first, REST, FAST_WAIT)
        self.shell.run("menu", "hide")
        self.prefix.xdotool("mousemove", *AWAY)
        self.assert_frame(second, REST, FAST_WAIT)

        # A monitor unplugged: its taskbar goes, and its orb with it; plugged in again, the new
        # taskbar is taken over within about a second.
        self.end_secondary()
        self.wait_for_state(lambda s: len(orb_rects(s)) == 1 and primary_orb(s) is not None,
                            SLOW_WAIT, "the orb of the secondary taskbar stayed")
        self.start_secondary()
        self.wait_for_state(self.both_taken_over, SLOW_WAIT,
                            "the new secondary taskbar was not taken over")

    def both_start_buttons_shown(self, state):
        return (state["button_visible"], state["secondary_button_visible"]) == ("1", "1")

    def test_exit_gives_each_taskbar_its_start_button_back(self):
        self.start_shell()
        self.start_product()
        self.start_secondary()
        state = self.wait_for_state(self.both_taken_over, SLOW_WAIT + 2, "not both taken over")
        self.exit_from_menu(secondary_orb(state)[:2])
        self.wait_for_state(self.both_start_buttons_shown, FAST_WAIT,
                            "a Start button stayed hidden")

    def test_a_killed_product_leaves_no_start_button_hidden(self):
        # Explorer's secondary taskbars share its taskbar's thread, where the hook library's
        # give-back runs.
        self.start_shell(secondary=SECONDARY)
        # Which orb the stand-in's state calls the orb is not known here: both are waited for.
        self.product = self.prefix.start_wine(product(self.prefix))
        self.wait_for_state(self.both_taken_over, 20, "not both taken over")
        self.kill_product()
        self.wait_for_state(self.both_start_buttons_shown, GIVE_BACK_WAIT,
                            "a Start button stayed hidden")


class WithoutHookLibraryTest(TaskbarCase):
    """A product folder without StartHook.dll: the orb runs all the same."""
    hook_library = False

    def test_orb_covers_and_follows_the_start_button_unsubclassed(self):
        self.start_shell()
        orb = orb_rect(self.start_product())
        self.follows_moves()
        self.click_orb(orb)
        self.wait_for_state(lambda s: s["menu_visible"] == "1", FAST_WAIT,
                            "the click did not open the Start menu")
        self.assert_frame(orb, PRESSED, FAST_WAIT)
        self.shell.run("menu", "hide")
        self.assert_frame(orb, REST, FAST_WAIT)
        self.exit_from_menu(orb[:2])
        self.assertEqual(self.shell.state()["button_visible"], "1")


if __name__ == "__main__":
    unittest.main()
