"""An X display of our own for Wine.

Other programs may hold low display numbers, and a display that someone else uses shares its
pixels and its pointer: every display here is a new Xvfb on a number that it picks itself.
"""
import os
import subprocess

# The screen size of the rig: every display, and every prefix's virtual desktop on it, unless a
# scenario asks for a wider one (two monitors side by side, as Wine cannot show them).
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768


class Display:
    """An Xvfb on a free display number; `name` is the DISPLAY value, `size` its screen's
    (width, height). close() ends it."""

    def __init__(self, size=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.size = tuple(size)
        screen = f"{size[0]}x{size[1]}x24"
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.xvfb.wait()
            raise RuntimeError(f"Xvfb did not start (exit code {self.xvfb.returncode})")
        self.name = ":" + number

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()
