"""The main job's body: install into a fresh prefix and print what is there."""
import shutil
import subprocess

from winelab import Prefix
from winelab.build import BUILD_DIR as BUILD
from winelab.lumek import INSTALL_DIR, RUN_KEY, SETUP_FOLDER, UNINSTALL_KEY, install_dir, run_setup
from winelab.orb import save_orb_screenshots

SCREENSHOT = BUILD / "demo.png"


def show_install_dir(prefix):
    root = install_dir(prefix)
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
    values = prefix.reg_values(UNINSTALL_KEY)
    print(f"Uninstall entry {UNINSTALL_KEY}:")
    if values is None:
        print("  (absent)")
        return
    for name, data in values.items():
        print(f"  {name:<16} {data}")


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
        result = run_setup(prefix)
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
    main()
