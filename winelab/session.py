"""Runs a command on a display of its own with a warm 32-bit prefix, and ends both after it:

    python3 -m winelab.session -- ctest --test-dir build ...

The command finds the display in DISPLAY and the prefix in WINEPREFIX (with the rest of the
prefix's Wine environment). The prefix is a fresh copy of the 32-bit template in wine/unit of
the build folder, kept after the run; its server is persistent and warmed up before the
command starts, so that the services Wine starts on first use do not hold the command's output
open. Exits with the command's exit code.
"""
import signal
import subprocess
import sys

from .build import BUILD_DIR
from .display import Display
from .prefix import Prefix


def main(command):
    if command[:1] == ["--"]:
        command = command[1:]
    if not command:
        sys.exit(__doc__)
    # Ended from outside, the session still ends its server and display on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    with Display() as display, Prefix(display=display, path=BUILD_DIR / "wine" / "unit") as warm:
        env = dict(warm.env, LUMEK_BUILD_DIR=str(BUILD_DIR))
        code = subprocess.run(command, env=env).returncode
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
