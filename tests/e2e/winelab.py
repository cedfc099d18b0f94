"""Runs the real binaries in fresh Wine prefixes and reads what they leave behind.

Each Prefix is a copy of the template prefix that scripts/test made, with a wineserver and
an Xvfb display of its own (so that scenarios running side by side never see each other's
windows, pointer or pixels); closing it ends every Wine process of that prefix, its display,
and removes the copy.
"""
import os
import pathlib
import shutil
import subprocess
import tempfile
import time

BIN = pathlib.Path(os.environ["LUMEK_BIN"])
FIXTURES = pathlib.Path(os.environ["LUMEK_FIXTURES"])
TEMPLATE = pathlib.Path(os.environ["LUMEK_TEMPLATE_PREFIX"])

UNINSTALL_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Lumek"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
INSTALL_DIR = r"C:\Program Files\Lumek" "\\"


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
    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="lumek-prefix-"))
        self.path = self.root / "prefix"
        shutil.copytree(TEMPLATE, self.path, symlinks=True)
        self.xvfb, display = start_display()
        self.env = dict(os.environ, WINEPREFIX=str(self.path), WINEARCH="win32", WINEDEBUG="-all",
                        DISPLAY=display)
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        self.run_wine("wineboot")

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
                found.append(image)
        return found

    def screen_rgb(self, x, y, width, height):
        """What this prefix's display shows in a rectangle: width * height RGB triples, row by row."""
        result = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                                 "-depth", "8", "rgb:-"], env=self.env, capture_output=True,
                                check=True, timeout=60)
        data = result.stdout
        assert len(data) == width * height * 3, (len(data), width, height)
        return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]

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
