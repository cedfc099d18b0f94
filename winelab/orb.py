"""The product's orb on a prefix's screen: its frames read from the pixels, its right-click
menu, and tests/taskbar's stand-in for the Windows shell."""
import contextlib
import functools
import pathlib
import subprocess

from .build import ARCH_FIXTURES, FIXTURES
from .display import SCREEN_HEIGHT
from .lumek import FLAG_PNG

FRAME_WIDTH, FRAME_HEIGHT = 77, 88
REST, HOVER, PRESSED = 0, 1, 2
ORB_CENTRE = (38, 27)  # the middle of the orb's opaque disc, relative to its corner
# The ball, the part of each frame that is at least half opaque: left, top, right, bottom.
BALL = (14, 3, 63, 51)
FRAME_SIZE = (FRAME_WIDTH, FRAME_HEIGHT)


@functools.lru_cache(maxsize=None)
def strip_frames(size=FRAME_SIZE, resample=None):
    """The three frames of the carried strip as premultiplied (r, g, b, a) pixels, resized to
    size (width, height) when the orb shows them smaller or larger; resample: ImageMagick's
    filter for that, when not its default."""
    frames = []
    for n in range(3):
        resize = [] if size == FRAME_SIZE else ["-resize", f"{size[0]}x{size[1]}!"]
        if resample and resize:
            resize = ["-filter", resample, *resize]
        data = subprocess.run(["convert", str(FLAG_PNG), "-crop",
                               f"{FRAME_WIDTH}x{FRAME_HEIGHT}+0+{n * FRAME_HEIGHT}", "+repage",
                               *resize, "-depth", "8", "rgba:-"],
                              capture_output=True, check=True).stdout
        frames.append([(r * a // 255, g * a // 255, b * a // 255, a) for r, g, b, a in
                       (tuple(data[i:i + 4]) for i in range(0, len(data), 4))])
    return frames


def scale_of(size):
    """How much smaller than the strip's frames the orb of that size (width, height) is drawn."""
    return size[0] / FRAME_WIDTH


def ball_of(orb):
    """Where the ball lies on the screen for the orb's rectangle, to within a pixel."""
    left, top = orb[:2]
    scale = scale_of((orb[2] - orb[0], orb[3] - orb[1]))
    return tuple(round(v * scale) + o for v, o in zip(BALL, (left, top, left, top)))


def ball_centre(orb):
    left, top, right, bottom = ball_of(orb)
    return (left + right) // 2, (top + bottom) // 2


def nearest_frame(shown, indexes=None, size=FRAME_SIZE, resample=None):
    """The frame whose opaque pixels the screen matches best, and the mean difference there;
    indexes: where in the frame the shown pixels lie, when they are not the whole frame."""
    scores = []
    for frame in strip_frames(size, resample):
        part = frame if indexes is None else [frame[i] for i in indexes]
        opaque = [(s, f) for s, f in zip(shown, part) if f[3] == 255]
        total = sum(abs(s[c] - f[c]) for s, f in opaque for c in range(3))
        scores.append(total / (3 * len(opaque)))
    best = min(range(3), key=scores.__getitem__)
    return best, scores[best]


def frame_on_screen(prefix, corner, size=FRAME_SIZE, resample=None):
    """Which orb frame the screen shows with its top-left corner there, and how closely; only
    the part of the orb that lies on the screen counts. size: the orb's, when it is drawn
    smaller or larger than the strip's frames; resample: as strip_frames takes it."""
    width, height = size
    left, top = max(corner[0], 0), max(corner[1], 0)
    right = min(corner[0] + width, prefix.screen[0])
    bottom = min(corner[1] + height, prefix.screen[1])
    shown = prefix.screen_rgb(left, top, right - left, bottom - top)
    indexes = [y * width + x for y in range(top - corner[1], bottom - corner[1])
               for x in range(left - corner[0], right - corner[0])]
    return nearest_frame(shown, indexes, size, resample)


def wait_for_frame(prefix, corner, expected, timeout=5.0, size=FRAME_SIZE, resample=None):
    """Waits until the screen shows that frame there; (frame, difference), or None."""
    return prefix.wait_for(
        lambda: (shown := frame_on_screen(prefix, corner, size, resample))[0] == expected
        and shown, timeout=timeout) or None


def orbprobe(prefix, *args):
    """Runs the product tests' orbprobe.exe in the prefix; its output."""
    result = prefix.run_wine(FIXTURES / "orbprobe.exe", *args)
    assert result.returncode == 0, (args, result)
    return result.stdout.decode("utf-8", "replace").replace("\r", "")


def open_orb_menu(prefix, corner):
    """Opens the orb's right-click menu with the real mouse; what orbprobe says of it."""
    prefix.xdotool("mousemove", corner[0] + ORB_CENTRE[0], corner[1] + ORB_CENTRE[1],
                   "click", "3")
    return orbprobe(prefix, "menu")


def choose_from_orb_menu(prefix, corner, downs):
    """Chooses the item of the orb's menu that many rows down ("&Exit" is one down)."""
    open_orb_menu(prefix, corner)
    orbprobe(prefix, "keys", *["down"] * downs, "return")


def rect_text(rect):
    return ",".join(map(str, rect))


def rect_of(text):
    return tuple(int(v) for v in text.split(","))


# Where the stand-in shell puts its taskbar on the 1024 x 768 screen, and its Start button and
# band area in the taskbar. The taskbar is tall enough for the whole orb to show.
SHELL_LAYOUTS = {
    "bottom": ((0, 640, 1024, 768), (0, 20, 60, 60), (60, 0, 600, 40)),
    "top": ((0, 0, 1024, 128), (0, 20, 60, 60), (60, 0, 600, 40)),
    "left": ((0, 0, 128, 768), (0, 20, 60, 60), (0, 100, 128, 600)),
    "right": ((896, 0, 1024, 768), (20, 20, 80, 60), (0, 100, 128, 600)),
}
# Windows 10's taskbar at 100 %: 40 pixels high (62 wide on a side), a Start button 48 wide (40
# high on a side); the stand-in puts the search box and Task View between it and the band area.
WINDOWS10_LAYOUTS = {
    "bottom": ((0, 728, 1024, 768), (0, 0, 48, 40), (296, 0, 900, 40)),
    "top": ((0, 0, 1024, 40), (0, 0, 48, 40), (296, 0, 900, 40)),
    "left": ((0, 0, 62, 768), (0, 0, 62, 40), (0, 160, 62, 700)),
    "right": ((962, 0, 1024, 768), (0, 0, 62, 40), (0, 160, 62, 700)),
}
# Windows 11's, 48 pixels high at the bottom; the stand-in centres the Start button with the
# programs' buttons itself.
WINDOWS11_LAYOUTS = {"bottom": ((0, 720, 1024, 768), (0, 0, 43, 48), (0, 0, 300, 48))}
LAYOUTS = {"windows10": WINDOWS10_LAYOUTS, "windows11": WINDOWS11_LAYOUTS}
# SHELL_LAYOUTS["bottom"] as a shell at 150 % lays it out: the taskbar 1.5 times as high, its
# Start button and band area 1.5 times as large.
SCALED_LAYOUT = ((0, 576, 1024, 768), (0, 30, 90, 90), (90, 0, 900, 60))
# Two monitors side by side as one screen (Wine shows one monitor): the shell's taskbar on the
# left one, a secondary taskbar at the bottom of the right one.
TWO_MONITORS = (2048, 768)
SECONDARY = (1024, 728, 2048, 768)


def start_secondary_taskbar(prefix, rect=SECONDARY):
    """Starts the stand-in's secondary taskbar there; its process. `standin_shell.exe
    secondary-exit` ends it."""
    return prefix.start_wine(ARCH_FIXTURES[prefix.arch] / "standin_shell.exe", "secondary",
                             rect_text(rect))


def taskbar_state(prefix):
    """What the stand-in shell says of itself (shell; while one runs also pid, subclassed,
    tasklist, endsession), of the taskbar the product finds, the stand-in's or Wine's (taskbar,
    button, button_visible, band, menu_visible; band_moves: placements of the stand-in's band
    area since its own, -1 without a stand-in; search, taskview: Windows 10's search box and
    Task View in the taskbar), of the orb (orb, orb_topmost, orb_visible,
    orbs: how many), the z-order (z_orb, z_taskbar, z_cover, z_hung: windows above each, -1
    when absent) and the foreground window's class; rectangles as "left,top,right,bottom" or
    "none"."""
    result = prefix.run_wine(FIXTURES / "standin_shell.exe", "state")
    assert result.returncode == 0, result
    return dict(field.split("=", 1) for field in result.stdout.decode("utf-8", "replace").split())


class StandInShell:
    """tests/taskbar's standin_shell.exe: a taskbar ("Shell_TrayWnd") with a Start button and
    a band area laid out as SHELL_LAYOUTS[dock] (WINDOWS10_LAYOUTS, WINDOWS11_LAYOUTS for those
    shapes), and a hidden Start menu ("DV2ControlHost"), in a prefix whose own taskbar is off;
    options as the stand-in's serve command takes them (windows10, windows11, no-start-button,
    plain). With dock None it shows only a Start menu. layout: the taskbar's, Start button's and
    band area's rectangles, in place of the dock's. Its windows belong
    to a process of the prefix's architecture, as the shell's do there: a hook library enters
    only a process of its own architecture."""

    def __init__(self, prefix, dock="bottom", options=(), layout=None):
        self.prefix = prefix
        if dock is None:
            args = ["menu-only"]
        else:
            layouts = next((LAYOUTS[o] for o in options if o in LAYOUTS), SHELL_LAYOUTS)
            args = ["serve", *map(rect_text, layout or layouts[dock]), *options]
        self.process = prefix.start_wine(ARCH_FIXTURES[prefix.arch] / "standin_shell.exe", *args)
        assert prefix.wait_for(lambda: self.state()["shell"] == "1", timeout=20), \
            "the stand-in shell did not start"

    def run(self, *args):
        """Runs a command of the stand-in (see StandInShell.cpp); its output."""
        result = self.prefix.run_wine(FIXTURES / "standin_shell.exe", *args)
        assert result.returncode == 0, (args, result)
        return result.stdout.decode("utf-8", "replace").strip()

    def state(self):
        return taskbar_state(self.prefix)

    def exit(self):
        """Asks the stand-in to end and waits until its process has."""
        self.run("exit")
        self.process.wait(timeout=30)


def orb_as_on_windows7(state):
    """Whether the orb stands for the Start button as on Vista and 7: its corner 8 right of and
    7 above the button's."""
    orb, button = rect_of(state["orb"]), rect_of(state["button"])
    return orb[:2] == (button[0] + 8, button[1] - 7)


def ball_on_button(state):
    """Whether the orb stands for the Start button as on Windows 10 and 11: its ball centred on
    the button (to within the pixel that rounding gives each way) and within the taskbar's
    thickness; across the taskbar, a ball taller than a button at the taskbar's edge is kept
    inside the taskbar and covers the button."""
    button, taskbar = rect_of(state["button"]), rect_of(state["taskbar"])
    orb = rect_of(state["orb"])
    ball, centre = ball_of(orb), ball_centre(orb)
    # Along the taskbar x, across it y, or the other way round on a side of the screen.
    along, across = (1, 0) if taskbar[3] - taskbar[1] > taskbar[2] - taskbar[0] else (0, 1)

    def centred(axis):
        return abs(centre[axis] - (button[axis] + button[axis + 2]) // 2) <= 2

    covers = ball[across] <= button[across] and button[across + 2] <= ball[across + 2]
    inside = taskbar[across] - 1 <= ball[across] and ball[across + 2] <= taskbar[across + 2] + 1
    return centred(along) and (centred(across) or covers) and inside


def orb_placed(state, placed=orb_as_on_windows7):
    """Whether the orb and the Start button are there and placed (a rule above) says the orb
    is in its place."""
    return "none" not in (state["orb"], state["button"]) and placed(state)


def wait_for_orb_on_button(prefix, timeout=30, placed=orb_as_on_windows7):
    """Waits until the orb sits on the Start button of the taskbar there (Wine's own, or a
    stand-in's) as placed says it should; its rectangle."""
    state = prefix.wait_for(lambda: orb_placed(s := taskbar_state(prefix), placed) and s,
                            timeout=timeout)
    assert state, f"the orb is not on the Start button: {taskbar_state(prefix)}"
    return rect_of(state["orb"])


@contextlib.contextmanager
def standin_start_menu(prefix, orb):
    """Holds a Start menu open: the stand-in's, shown alone, whatever the taskbar."""
    start_menu = StandInShell(prefix, dock=None)
    try:
        yield
    finally:
        start_menu.exit()


def save_orb_screenshots(prefix, folder, timeout=30, start_menu=standin_start_menu,
                         placed=orb_as_on_windows7):
    """With the product started in the prefix, waits until the orb sits on the Start button of
    the taskbar there (Wine's own, or a stand-in's) as placed says it should, and saves what the
    screen shows at rest (rest.png), with the mouse over the orb (hover.png) and while a Start
    menu is open (pressed.png), which start_menu(prefix, orb's rectangle), a context manager,
    holds open. Returns the orb's rectangle and the three paths."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    orb = wait_for_orb_on_button(prefix, timeout, placed)
    corner, size = orb[:2], (orb[2] - orb[0], orb[3] - orb[1])
    shots = {name: folder / f"{name}.png" for name in ("rest", "hover", "pressed")}
    prefix.xdotool("mousemove", 1000, 10)
    assert wait_for_frame(prefix, corner, REST, size=size), "the orb does not show its rest frame"
    prefix.screenshot(shots["rest"])
    # The ball's middle may lie below the screen's edge on a low taskbar: point at its
    # visible part.
    centre = ball_centre(orb)
    prefix.xdotool("mousemove", centre[0], min(centre[1], SCREEN_HEIGHT - 4))
    assert wait_for_frame(prefix, corner, HOVER, size=size), \
        "the orb does not show its hover frame"
    prefix.screenshot(shots["hover"])
    with start_menu(prefix, orb):
        assert wait_for_frame(prefix, corner, PRESSED, size=size), \
            "the orb does not show its pressed frame"
        prefix.screenshot(shots["pressed"])
    return orb, shots
