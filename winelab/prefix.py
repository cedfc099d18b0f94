"""Wine prefixes: templates made once per build folder, and fresh copies of them to run in.

A template is a prefix on a virtual desktop of the display's size where a crash ends the program instead of
opening a dialog. There is one per architecture: "win32", and "win64" (made with Debian's
64-bit loader; its desktop shell is a 64-bit process, and it runs 32-bit programs too). Each is
made the first time a prefix of its architecture is asked for, so a run that never asks for a
64-bit prefix never pays for one.

Each Prefix is a copy of a template with a wineserver of its own and, unless it is given one to
share, a display of its own (so that scenarios running side by side never see each other's
windows, pointer or pixels); closing it ends every Wine process of that prefix, its display,
and removes the copy.
"""
import fcntl
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import time

from .build import BUILD_DIR
from .display import SCREEN_HEIGHT, SCREEN_WIDTH, Display

TEMPLATES = BUILD_DIR / "wine"
# What makes and sets up a template of each architecture. Once a prefix is made, `wine` runs
# 32-bit and 64-bit programs alike in it.
LOADERS = {"win32": "wine", "win64": "/usr/lib/wine/wine64"}
TEMPLATE_SETTINGS = [
    (r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0"),
    (r"HKCU\Software\Wine\Explorer", "Desktop", "REG_SZ", "shell"),
    (r"HKCU\Software\Wine\Explorer\Desktops", "shell", "REG_SZ",
     f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}"),
]
# Written into a template once it is complete; a template made with other settings is made anew.
READY_MARK = ".lumek-ready"
READY = repr(TEMPLATE_SETTINGS)

# What reg.exe prints, with exit code 1, when the key or value it was asked for does not exist;
# every other failure is one of the query itself.
REG_ABSENT = ("Unable to find the specified registry key",
              "Unable to find the specified registry value")


# Where Wine reads the system's scaling (dots per inch, 96 at 100 %), when its server starts.
SCALING_KEYS = (r"HKCU\Control Panel\Desktop",
                r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts")


class RegistryError(RuntimeError):
    """reg.exe failed for another reason than a key or value that does not exist."""


def wine_environment(prefix, arch, display):
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEARCH=arch, DISPLAY=display.name)
    env.setdefault("WINEDEBUG", "-all")
    # Keep Wine from offering to download Mono and Gecko into new prefixes.
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    return env


def template(arch, display):
    """The template prefix of an architecture, made first if this build folder has none yet.
    Scenarios that run side by side wait for the one that makes it."""
    path = TEMPLATES / ("template" if arch == "win32" else "template-" + arch)
    TEMPLATES.mkdir(parents=True, exist_ok=True)
    with open(TEMPLATES / f".{path.name}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        marker = path / READY_MARK
        if not (marker.is_file() and marker.read_text() == READY):
            make_template(path, arch, display)
            marker.write_text(READY)
    return path


def make_template(path, arch, display):
    shutil.rmtree(path, ignore_errors=True)
    env = wine_environment(path, arch, display)
    loader = LOADERS[arch]
    quiet = {"env": env, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
    subprocess.run([loader, "wineboot", "-i"], **quiet)
    for key, value, kind, data in TEMPLATE_SETTINGS:
        subprocess.run([loader, "reg", "add", key, "/v", value, "/t", kind, "/d", data, "/f"],
                       **quiet)
    # The registry files on disk are complete only once the server has ended.
    subprocess.run(["wineserver", "-k"], env=env)
    subprocess.run(["wineserver", "-w"], env=env)


def process_bits(pid):
    """32 or 64: the word size of a Linux process (for a Wine process, of its loader)."""
    with open(f"/proc/{pid}/exe", "rb") as image:
        header = image.read(5)
    assert header[:4] == b"\x7fELF", pid
    return {1: 32, 2: 64}[header[4]]


class Prefix:
    def __init__(self, arch="win32", shell_taskbar=True, display=None, path=None, dpi=None,
                 screen=None):
        """arch: "win32" or "win64". shell_taskbar=False turns off the virtual desktop's own
        taskbar, so that a test can bring a taskbar of its own (a hidden 0 x 0
        "Shell_TrayWnd" of Wine's stays). display: a Display to share instead of one of the
        prefix's own. path: where the copy goes, kept after close() for a look at what the
        programs left; by default a temporary folder, removed. dpi: the system's scaling in dots
        per inch (144 for 150 %), when not the template's 96. screen: the (width, height) of the
        display and its virtual desktop, when not the rig's."""
        self.arch = arch
        self.display = display or Display(*([screen] if screen else []))
        self.screen = self.display.size
        self._own_display = display is None
        self.root = None if path else pathlib.Path(tempfile.mkdtemp(prefix="lumek-prefix-"))
        self.path = pathlib.Path(path) if path else self.root / "prefix"
        self.env = wine_environment(self.path, arch, self.display)
        try:
            shutil.rmtree(self.path, ignore_errors=True)
            shutil.copytree(template(arch, self.display), self.path, symlinks=True)
            if not shell_taskbar:
                self._turn_off_shell_taskbar()
            if self.screen != (SCREEN_WIDTH, SCREEN_HEIGHT):
                self._set_desktop_size()
            # A persistent server, warmed up: otherwise the first program starts Wine's
            # services, which inherit its output and keep a reader waiting for their end.
            self._start_server()
            if dpi is not None:
                self._set_scaling(dpi)
        except BaseException:
            self.close()
            raise

    def _start_server(self):
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        self.run_wine("wineboot")

    def _set_scaling(self, dpi):
        for key in SCALING_KEYS:
            self.reg_add(key, "LogPixels", str(dpi), "REG_DWORD")
        # Wine takes the scaling when its server starts.
        subprocess.run(["wineserver", "-k"], env=self.env)
        subprocess.run(["wineserver", "-w"], env=self.env)
        self._start_server()

    def _set_desktop_size(self):
        # As the taskbar's switch, before the server starts; the later value counts.
        with open(self.path / "user.reg", "a", encoding="ascii") as registry:
            registry.write("\n[Software\\\\Wine\\\\Explorer\\\\Desktops]\n"
                           f"\"shell\"=\"{self.screen[0]}x{self.screen[1]}\"\n")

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
        if self.path.is_dir():
            subprocess.run(["wineserver", "-k"], env=self.env)
            subprocess.run(["wineserver", "-w"], env=self.env)
        if self._own_display:
            self.display.close()
        if self.root is not None:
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

    # The registry, through reg.exe: in a 64-bit prefix that is the 32-bit reg.exe, which sees
    # HKLM\SOFTWARE as a 32-bit program sees it.

    def _reg(self, *args):
        """Runs reg.exe; the lines it printed, or None when it says that the key or value it
        was asked for does not exist. Raises RegistryError when it fails otherwise."""
        result = self.run_wine("reg", *args)
        output = result.stdout.decode("utf-8", "replace")
        if result.returncode == 0:
            return output.splitlines()
        if result.returncode == 1 and any(absent in output for absent in REG_ABSENT):
            return None
        raise RegistryError(f"reg {' '.join(args)}: exit code {result.returncode}: "
                            f"{output.strip()} {result.stderr.decode('utf-8', 'replace').strip()}")

    @staticmethod
    def _values(lines):
        """(name, data) of each value line of reg's output: four spaces, then the name, the
        type and the data, four spaces apart."""
        for line in lines:
            fields = line.split("    ")
            if len(fields) >= 3 and fields[0] == "" and fields[2].startswith("REG_"):
                yield fields[1], "    ".join(fields[3:])

    def reg_query(self, key, value):
        """The data of a registry value as reg prints it, or None when the value or its key
        does not exist."""
        lines = self._reg("query", key, "/v", value)
        if lines is None:
            return None
        for name, data in self._values(lines):
            if name.lower() == value.lower():
                return data
        raise RegistryError(f"reg query {key} /v {value} printed no such value: {lines}")

    def reg_values(self, key):
        """{name: data} of a key's values as reg prints them, or None when the key does not
        exist."""
        lines = self._reg("query", key)
        return None if lines is None else dict(self._values(lines))

    def reg_key_exists(self, key):
        return self._reg("query", key) is not None

    def reg_add(self, key, value, data, kind="REG_SZ"):
        self._reg("add", key, "/v", value, "/t", kind, "/d", data, "/f")

    def reg_delete(self, key, value=None):
        """Deletes a value, or with value None the whole key; False when it did not exist."""
        return self._reg("delete", key, *(["/v", value] if value is not None else []),
                         "/f") is not None

    # Processes

    def processes(self, name):
        """Command lines of this prefix's running Windows processes whose image is `name`."""
        return [image for _, image in self._running(name)]

    def process_ids(self, name):
        """Linux process ids of this prefix's running Windows processes whose image is `name`."""
        return [pid for pid, _ in self._running(name)]

    def maps(self, name, file_name):
        """Whether one of this prefix's running Windows processes whose image is `name` has a
        file named `file_name` mapped (a library loaded, say)."""
        ending = "/" + file_name.lower()
        for pid in self.process_ids(name):
            try:
                lines = pathlib.Path(f"/proc/{pid}/maps").read_text(errors="replace").lower()
            except OSError:
                continue
            if any(line.rstrip().endswith(ending) for line in lines.splitlines()):
                return True
        return False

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

    # The display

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
