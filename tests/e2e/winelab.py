"""Runs the real binaries in fresh Wine prefixes and reads what they leave behind.

Each Prefix is a copy of the template prefix that scripts/test made, with a wineserver of
its own; closing it ends every Wine process of that prefix and removes the copy.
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


class Prefix:
    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="lumek-prefix-"))
        self.path = self.root / "prefix"
        shutil.copytree(TEMPLATE, self.path, symlinks=True)
        self.env = dict(os.environ, WINEPREFIX=str(self.path), WINEARCH="win32", WINEDEBUG="-all")
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        self.run_wine("wineboot")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env)
        subprocess.run(["wineserver", "-w"], env=self.env)
        shutil.rmtree(self.root, ignore_errors=True)

    def run_wine(self, *args, timeout=120, env=None):
        """Runs a Windows program and waits for it; returns the CompletedProcess."""
        return subprocess.run(["wine", *map(str, args)], env={**self.env, **(env or {})},
                              capture_output=True, timeout=timeout)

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

    def wait_for(self, condition, timeout=10.0, step=0.1):
        """Polls condition until it is true or the time runs out; returns its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value or time.monotonic() > deadline:
                return value
            time.sleep(step)
