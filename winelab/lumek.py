"""Lumek in a prefix: the places its programs write, and its files laid out there by the
built installer or by hand."""
import shutil

from .build import BIN, PRODUCT_BIN, ROOT

UNINSTALL_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Lumek"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
INSTALL_DIR = r"C:\Program Files\Lumek" "\\"
SETUP_FOLDER = r"C:\users\Public\Downloads"
FLAG_PNG = ROOT / "resources" / "Flag.png"

# By a prefix's architecture: the installer is a 32-bit program, and on 64-bit Windows the
# program-files folder that Windows gives it is the one of 32-bit programs.
INSTALL_DIRS = {"win32": INSTALL_DIR, "win64": r"C:\Program Files (x86)\Lumek" "\\"}


def product_path(arch):
    """The Windows path of the installed product in a prefix of that architecture."""
    return INSTALL_DIRS[arch] + "Lumek.exe"


# In the 32-bit prefix, where most scenarios run.
PRODUCT = product_path("win32")
QUOTED_PRODUCT = '"' + PRODUCT + '"'  # the product's autostart command


def install_dir(prefix):
    return prefix.unix(INSTALL_DIRS[prefix.arch])


def product(prefix):
    """The Windows path of the installed product in the prefix."""
    return product_path(prefix.arch)


def place_setup(prefix, folder=SETUP_FOLDER):
    """Copies the built installer into a folder of the prefix; returns its Windows path."""
    prefix.unix(folder).mkdir(parents=True, exist_ok=True)
    shutil.copy(BIN / "LumekSetup.exe", prefix.unix(folder))
    return folder + r"\LumekSetup.exe"


def run_setup(prefix, folder=SETUP_FOLDER, env=None):
    """Copies the built installer into a folder of the prefix and runs it there."""
    return prefix.run_wine(place_setup(prefix, folder), env=env)


def start_setup(prefix, folder=SETUP_FOLDER, env=None):
    """Copies the built installer into a folder of the prefix and starts it there."""
    return prefix.start_wine(place_setup(prefix, folder), env=env)


def install_product(prefix, image=True, hook_library=True):
    """Copies the built product into the installation folder, as the installer writes it: the
    build of the prefix's architecture."""
    folder = install_dir(prefix)
    (folder / "Resources").mkdir(parents=True, exist_ok=True)
    shutil.copy(PRODUCT_BIN[prefix.arch] / "Lumek.exe", folder)
    if hook_library:
        shutil.copy(PRODUCT_BIN[prefix.arch] / "StartHook.dll", folder)
    if image:
        shutil.copy(FLAG_PNG, folder / "Resources" / "Flag.png")
