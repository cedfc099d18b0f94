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
# The 64-bit product and hook library, and the test programs that must share their
# architecture, from the tree that the build makes in x64/.
BIN64 = BUILD_DIR / "x64" / "bin"
FIXTURES64 = BUILD_DIR / "x64" / "fixtures"

# By a prefix's architecture: the build of the product that Windows of that kind gets, and the
# test programs built with it.
PRODUCT_BIN = {"win32": BIN, "win64": BIN64}
ARCH_FIXTURES = {"win32": FIXTURES, "win64": FIXTURES64}
