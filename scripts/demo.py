"""The main job's body: install into a fresh prefix and print what is there."""
import os
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from winelab import (INSTALL_DIR, RUN_KEY, SETUP_FOLDER, UNINSTALL_KEY, Prefix,  # noqa: E402
                     save_orb_screenshots)

BUILD = pathlib.Path(os.environ["LUMEK_BUILD_DIR"])
SCREENSHOT = BUILD / "demo.png"


def show_install_dir(prefix):
    root = prefix.install_dir()
    print(f"Files in {INSTALL_DIR}:")
    if not root.exists():
        print("  (the folder does not exist)")
        return
    entries = sorted(root.rglob("*"))
    if not entries:
        print("  (empty)")
    for entry in entries:
        relative = str(entry.relative_to(root)).replace("/", "\\")
        size = "<dir>" if entry.is_dir() else f"{entry.stat().st_size:,} bytes"
        print(f"  {relative:<24} {size}")


def show_registry(prefix):
    result = prefix.run_wine("reg", "query", UNINSTALL_KEY)
    print(f"Uninstall entry {UNINSTALL_KEY}:")
    if result.returncode != 0:
        print("  (absent)")
        return
    for line in result.stdout.decode("utf-8", "replace").splitlines():
        fields = [f for f in line.strip().split("    ") if f]
        if len(fields) == 3:
            print(f"  {fields[0]:<16} {fields[2]}")


def close_up(shots):
    """The taskbar's left end in the three shots, side by side, enlarged three times."""
    path = BUILD / "demo-orb.png"
    crops = [["(", str(shots[name]), "-crop", "130x44+0+724", "+repage", ")"]
             for name in ("rest", "hover", "pressed")]
    subprocess.run(["convert", *sum(crops, []), "-bordercolor", "white", "-border", "4",
                    "+append", "-scale", "300%", str(path)], check=True)
    return path


def show_state(prefix, heading):
    print(f"== {heading}")
    show_install_dir(prefix)
    show_registry(prefix)
    autostart = prefix.reg_query(RUN_KEY, "Lumek")
    print(f"Autostart value {RUN_KEY}\\Lumek: {autostart if autostart is not None else '(absent)'}")
    running = prefix.processes("Lumek.exe")
    print("Lumek.exe running:", ", ".join(running) if running else "no")
    print()


def main():
    with Prefix() as prefix:
        print(f"Running {SETUP_FOLDER}\\LumekSetup.exe in a fresh Wine prefix ...")
        result = prefix.run_setup()
        print(f"LumekSetup.exe exited with code {result.returncode}\n")
        prefix.wait_for(lambda: prefix.processes("Lumek.exe"))
        show_state(prefix, "After the install")

        shots = save_orb_screenshots(prefix, BUILD / "demo")
        shutil.copy(shots["rest"], SCREENSHOT)
        print(f"The orb on the Start button: {SCREENSHOT}")
        print("Its hover and pressed frames:", shots["hover"], shots["pressed"])
        print(f"The three side by side, enlarged: {close_up(shots)}\n")

        # The product holds its files while it runs, and Wine's WMI cannot show the
        # uninstaller that it runs: end it first, as the user would.
        prefix.kill("Lumek.exe")
        print(f"Running {INSTALL_DIR}KillMe.exe ...")
        result = prefix.run_wine(INSTALL_DIR + "KillMe.exe")
        print(f"KillMe.exe exited with code {result.returncode}\n")
        show_state(prefix, "After the uninstall")


if __name__ == "__main__":
    os.environ.setdefault("WINEDEBUG", "-all")
    main()
