"""Where the sources and the build folder are.

The build folder is LUMEK_BUILD_DIR (the scripts and ctest set it), else build/ in the
repository; the harness keeps its template prefixes there, beside the binaries.
"""
import os
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD_DIR = pathlib.Path(os.environ.get("LUMEK_BUILD_DIR", ROOT / "build"))
BIN = BUILD_DIR / "bin"
FIXTURES = BUILD_DIR / "fixtures"
