"""tests/product's stand-in for the Windows shell, driven from Linux: its layouts, its commands
and what it says of the taskbar, the orb and the z-order."""
from .build import ARCH_FIXTURES, FIXTURES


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
    """tests/product's standin_shell.exe: a taskbar ("Shell_TrayWnd") with a Start button and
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
