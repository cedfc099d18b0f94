"""The product's orb on a prefix's screen: its frames read from the pixels, its right-click
menu, and where it stands for the Start button."""
import functools
import subprocess

from .build import FIXTURES
from .lumek import FLAG_PNG
from .standin import rect_of

FRAME_WIDTH, FRAME_HEIGHT = 77, 88
REST, HOVER, PRESSED = 0, 1, 2
ORB_CENTRE = (38, 27)  # the middle of the orb's opaque disc, relative to its corner
# On Vista and 7's taskbar the orb's corner lies this far right of and below the Start button's.
ORB_OFFSET = (8, -7)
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


def orb_as_on_windows7(state):
    """Whether the orb stands for the Start button as on Vista and 7: its corner ORB_OFFSET from
    the button's."""
    orb, button = rect_of(state["orb"]), rect_of(state["button"])
    return orb[:2] == (button[0] + ORB_OFFSET[0], button[1] + ORB_OFFSET[1])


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
