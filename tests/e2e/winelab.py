"""Runs the real binaries in fresh Wine prefixes and reads what they leave behind.

Each Prefix is a copy of the template prefix that scripts/test made, with a wineserver and
an Xvfb display of its own (so that scenarios running side by side never see each other's
windows, pointer or pixels); closing it ends every Wine process of that prefix, its display,
and removes the copy.
"""
import functools
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import time

BIN = pathlib.Path(os.environ["LUMEK_BIN"])
FIXTURES = pathlib.Path(os.environ["LUMEK_FIXTURES"])
TEMPLATE = pathlib.Path(os.environ["LUMEK_TEMPLATE_PREFIX"])

UNINSTALL_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Lumek"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
INSTALL_DIR = r"C:\Program Files\Lumek" "\\"
SETUP_FOLDER = r"C:\users\Public\Downloads"


def start_display():
    """Starts Xvfb on a free display number; returns the process and the DISPLAY value."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    return xvfb, ":" + number


class Prefix:
    def __init__(self, shell_taskbar=True):
        """shell_taskbar=False turns off the virtual desktop's own taskbar, so that a test can
        bring a taskbar of its own (a hidden 0 x 0 "Shell_TrayWnd" of Wine's stays)."""
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="lumek-prefix-"))
        self.path = self.root / "prefix"
        shutil.copytree(TEMPLATE, self.path, symlinks=True)
        if not shell_taskbar:
            self._turn_off_shell_taskbar()
        self.xvfb, display = start_display()
        self.env = dict(os.environ, WINEPREFIX=str(self.path), WINEARCH="win32", WINEDEBUG="-all",
                        DISPLAY=display)
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        self.run_wine("wineboot")

    def _turn_off_shell_taskbar(self):
        # Written into the registry file before the server starts: the desktop reads the
        # value once, when it starts with the first program.
        with open(self.path / "user.reg", "a", encoding="ascii") as registry:
            registry.write("\n[Software\\\\Wine\\\\Explorer\\\\Desktops\\\\shell]\n"
                           "\"EnableShell\"=dword:00000000\n")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        subprocess.run(["wineserver", "-w"], env=self.env)
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def run_wine(self, *args, timeout=120, env=None):
        """Runs a Windows program and waits for it; returns the CompletedProcess.

        Output goes through files, not pipes: Wine's services and the desktop process that a
        program may start inherit its handles, and a pipe would then never reach its end.
        """
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(["wine", *map(str, args)], env={**self.env, **(env or {})},
                                    stdout=out, stderr=err, timeout=timeout)
            out.seek(0)
            err.seek(0)
            result.stdout, result.stderr = out.read(), err.read()
        return result

    def start_wine(self, *args, env=None):
        """Starts a Windows program without waiting for it."""
        return subprocess.Popen(["wine", *map(str, args)], env={**self.env, **(env or {})},
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def unix(self, windows_path):
        """The Linux path of a path on the prefix's drive C:."""
        drive, _, rest = windows_path.partition(":")
        assert drive.upper() == "C", windows_path
        return self.path / "drive_c" / rest.strip("\\").replace("\\", "/")

    def install_dir(self):
        return self.unix(INSTALL_DIR)

    def reg_query(self, key, value):
        """The data of a registry value as `wine reg query` prints it, or None when absent."""
        result = self.run_wine("reg", "query", key, "/v", value)
        if result.returncode != 0:
            return None
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            fields = line.strip("\r").split("    ")
            if len(fields) >= 3 and fields[1].strip() == value:
                return "    ".join(fields[3:]) if len(fields) > 3 else ""
        return None

    def reg_key_exists(self, key):
        return self.run_wine("reg", "query", key).returncode == 0

    def reg_add(self, key, value, data, kind="REG_SZ"):
        result = self.run_wine("reg", "add", key, "/v", value, "/t", kind, "/d", data, "/f")
        assert result.returncode == 0, result

    def processes(self, name):
        """Command lines of this prefix's running Windows processes whose image is `name`."""
        return [image for _, image in self._running(name)]

    def process_ids(self, name):
        """Linux process ids of this prefix's running Windows processes whose image is `name`."""
        return [pid for pid, _ in self._running(name)]

    def kill(self, name):
        """Ends this prefix's processes whose image is `name`, as a crash would, and waits."""
        for pid, _ in self._running(name):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        assert self.wait_for(lambda: not self.processes(name)), name

    def _running(self, name):
        found = []
        for proc in pathlib.Path("/proc").iterdir():
            if not proc.name.isdigit():
                continue
            try:
                environ = (proc / "environ").read_bytes().split(b"\0")
                cmdline = (proc / "cmdline").read_bytes().split(b"\0")
            except OSError:
                continue
            if b"WINEPREFIX=" + str(self.path).encode() not in environ:
                continue
            image = cmdline[0].decode("utf-8", "replace")
            if image.lower().rsplit("\\", 1)[-1] == name.lower():
                found.append((int(proc.name), image))
        return found

    def place_setup(self, folder=SETUP_FOLDER):
        """Copies the built installer into a folder of the prefix; returns its Windows path."""
        self.unix(folder).mkdir(parents=True, exist_ok=True)
        shutil.copy(BIN / "LumekSetup.exe", self.unix(folder))
        return folder + r"\LumekSetup.exe"

    def run_setup(self, folder=SETUP_FOLDER, env=None):
        """Copies the built installer into a folder of the prefix and runs it there."""
        return self.run_wine(self.place_setup(folder), env=env)

    def start_setup(self, folder=SETUP_FOLDER, env=None):
        """Copies the built installer into a folder of the prefix and starts it there."""
        return self.start_wine(self.place_setup(folder), env=env)

    def screen_rgb(self, x, y, width, height):
        """What this prefix's display shows in a rectangle: width * height RGB triples, row by row."""
        result = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                                 "-depth", "8", "rgb:-"], env=self.env, capture_output=True,
                                check=True, timeout=60)
        data = result.stdout
        assert len(data) == width * height * 3, (len(data), width, height)
        return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]

    def screenshot(self, path):
        """Saves what this prefix's display shows as a PNG file."""
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True,
                       timeout=60)

    def xdotool(self, *args):
        """Drives this prefix's display with xdotool (for example "mousemove", 10, 20)."""
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=60)

    def wait_for(self, condition, timeout=10.0, step=0.1):
        """Polls condition until it is true or the time runs out; returns its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value or time.monotonic() > deadline:
                return value
            time.sleep(step)


# The product laid out as the installer lays it out, the orb's frames on the screen, and a
# stand-in for the Windows shell.

FLAG_PNG = pathlib.Path(__file__).resolve().parents[2] / "resources" / "Flag.png"
PRODUCT = INSTALL_DIR + "Lumek.exe"
QUOTED_PRODUCT = '"' + PRODUCT + '"'  # the product's autostart command
FRAME_WIDTH, FRAME_HEIGHT = 77, 88
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
REST, HOVER, PRESSED = 0, 1, 2
ORB_CENTRE = (38, 27)  # the middle of the orb's opaque disc, relative to its corner


def install_product(prefix, image=True, hook_library=True):
    """Copies the built product into the installation folder, as the installer writes it."""
    folder = prefix.install_dir()
    (folder / "Resources").mkdir(parents=True, exist_ok=True)
    shutil.copy(BIN / "Lumek.exe", folder)
    if hook_library:
        shutil.copy(BIN / "StartHook.dll", folder)
    if image:
        shutil.copy(FLAG_PNG, folder / "Resources" / "Flag.png")


@functools.lru_cache(maxsize=None)
def strip_frames():
    """The three frames of the carried strip as premultiplied (r, g, b, a) pixels."""
    data = subprocess.run(["convert", str(FLAG_PNG), "-depth", "8", "rgba:-"],
                          capture_output=True, check=True).stdout
    pixels = [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]
    size = FRAME_WIDTH * FRAME_HEIGHT
    return [[(r * a // 255, g * a // 255, b * a // 255, a) for r, g, b, a in
             pixels[n * size:(n + 1) * size]] for n in range(3)]


def nearest_frame(shown, indexes=None):
    """The frame whose opaque pixels the screen matches best, and the mean difference there;
    indexes: where in the frame the shown pixels lie, when they are not the whole frame."""
    scores = []
    for frame in strip_frames():
        part = frame if indexes is None else [frame[i] for i in indexes]
        opaque = [(s, f) for s, f in zip(shown, part) if f[3] == 255]
        total = sum(abs(s[c] - f[c]) for s, f in opaque for c in range(3))
        scores.append(total / (3 * len(opaque)))
    best = min(range(3), key=scores.__getitem__)
    return best, scores[best]


def frame_on_screen(prefix, corner):
    """Which orb frame the screen shows with its top-left corner there, and how closely; only
    the part of the orb that lies on the screen counts."""
    left, top = max(corner[0], 0), max(corner[1], 0)
    right = min(corner[0] + FRAME_WIDTH, SCREEN_WIDTH)
    bottom = min(corner[1] + FRAME_HEIGHT, SCREEN_HEIGHT)
    shown = prefix.screen_rgb(left, top, right - left, bottom - top)
    indexes = [y * FRAME_WIDTH + x for y in range(top - corner[1], bottom - corner[1])
               for x in range(left - corner[0], right - corner[0])]
    return nearest_frame(shown, indexes)


def wait_for_frame(prefix, corner, expected, timeout=5.0):
    """Waits until the screen shows that frame there; (frame, difference), or None."""
    return prefix.wait_for(lambda: (shown := frame_on_screen(prefix, corner))[0] == expected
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


def taskbar_state(prefix):
    """What the stand-in shell says of itself (shell; while one runs also pid, subclassed,
    tasklist, endsession), of the taskbar the product finds, the stand-in's or Wine's (taskbar,
    button, button_visible, band, menu_visible), of the orb (orb, orb_topmost, orb_visible,
    orbs: how many), the z-order (z_orb, z_taskbar, z_cover, z_hung: windows above each, -1
    when absent) and the foreground window's class; rectangles as "left,top,right,bottom" or
    "none"."""
    result = prefix.run_wine(FIXTURES / "standin_shell.exe", "state")
    assert result.returncode == 0, result
    return dict(field.split("=", 1) for field in result.stdout.decode("utf-8", "replace").split())


class StandInShell:
    """tests/taskbar's standin_shell.exe: a taskbar ("Shell_TrayWnd") with a Start button and
    a band area laid out as SHELL_LAYOUTS[dock], and a hidden Start menu ("DV2ControlHost"),
    in a prefix whose own taskbar is off; options as the stand-in's serve command takes them
    (windows10, windows11, plain). With dock None it shows only a Start menu."""

    def __init__(self, prefix, dock="bottom", options=()):
        self.prefix = prefix
        if dock is None:
            args = ["menu-only"]
        else:
            args = ["serve", *map(rect_text, SHELL_LAYOUTS[dock]), *options]
        self.process = prefix.start_wine(FIXTURES / "standin_shell.exe", *args)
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


def save_orb_screenshots(prefix, folder, timeout=30):
    """With the product started in the prefix, waits until the orb sits on the Start button of
    the taskbar there (Wine's own, or a stand-in's) and saves what the screen shows at rest
    (rest.png), with the mouse over the orb (hover.png) and while a Start menu is open
    (pressed.png; a stand-in shows one for the moment). Returns the three paths."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)

    def orb_on_button():
        state = taskbar_state(prefix)
        if "none" in (state["orb"], state["button"]):
            return None
        orb, button = rect_of(state["orb"]), rect_of(state["button"])
        return orb[:2] == (button[0] + 8, button[1] - 7) and orb

    orb = prefix.wait_for(orb_on_button, timeout=timeout)
    assert orb, f"the orb is not on the Start button: {taskbar_state(prefix)}"
    corner = orb[:2]
    shots = {name: folder / f"{name}.png" for name in ("rest", "hover", "pressed")}
    prefix.xdotool("mousemove", 1000, 10)
    assert wait_for_frame(prefix, corner, REST), "the orb does not show its rest frame"
    prefix.screenshot(shots["rest"])
    # The orb's middle may lie below the screen's edge on a low taskbar: point at its
    # visible part.
    prefix.xdotool("mousemove", corner[0] + ORB_CENTRE[0],
                   min(corner[1] + ORB_CENTRE[1], SCREEN_HEIGHT - 4))
    assert wait_for_frame(prefix, corner, HOVER), "the orb does not show its hover frame"
    prefix.screenshot(shots["hover"])
    start_menu = StandInShell(prefix, dock=None)
    try:
        assert wait_for_frame(prefix, corner, PRESSED), "the orb does not show its pressed frame"
        prefix.screenshot(shots["pressed"])
    finally:
        start_menu.exit()
    return shots

