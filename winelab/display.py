"""An X display of our own for Wine.

Other programs may hold low display numbers, and a display that someone else uses shares its
pixels and its pointer: every display here is a new Xvfb on a number that it picks itself.
"""
import os
import subprocess

# The one screen size of the rig: every display, and every prefix's virtual desktop on it.
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
SCREEN = f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24"


class Display:
    """An Xvfb on a free display number; `name` is the DISPLAY value. close() ends it."""

    def __init__(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp"],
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
