"""The main job's body: installs Lumek into fresh Wine prefixes, prints what is there, saves
pictures of the product at work, uninstalls it and prints what is left; five times:

- on a desktop shaped as Windows 7's (demo/DemoShell.cpp; Wine's own taskbar off): the whole
  screen with the orb at rest, the orb under the mouse, pressed with the Start menu open, its
  right-click menu, its About box, and the orb on the taskbar moved to the top edge. The
  README shows these, copied into docs/;
- on desktops shaped as Windows 10's and Windows 11's (the same program, run under the name of
  the Start menu's host process): at rest, under the mouse and pressed with the Start menu open,
  also copied into docs/;
- on Wine's own taskbar, 20 pixels high, and on Wine's own taskbar in a 64-bit prefix (with
  the 64-bit build): at rest, under the mouse and pressed.

Every picture lands in build/demo/, one folder a run.
"""
import contextlib
import pathlib
import shutil
import subprocess
import tempfile
import time

from winelab import Prefix
from winelab.build import BUILD_DIR as BUILD, ROOT
from winelab.display import SCREEN_HEIGHT, SCREEN_WIDTH
from winelab.lumek import (INSTALL_DIRS, RUN_KEY, SETUP_FOLDER, UNINSTALL_KEY, install_dir,
                          install_product, product, run_setup)
from winelab.orb import (FRAME_HEIGHT, HOVER, ORB_CENTRE, PRESSED, REST, ball_centre,
                         ball_on_button, choose_from_orb_menu, open_orb_menu, orb_as_on_windows7,
                         orb_placed, orbprobe, wait_for_frame)
from winelab.standin import (SCALED_LAYOUT, SHELL_LAYOUTS, TWO_MONITORS, StandInShell, rect_of,
                             start_secondary_taskbar, taskbar_state)

PICTURES = BUILD / "demo"
DOCS = ROOT / "docs"
DEMO_SHELL = BUILD / "demo" / "demo_shell.exe"
# Windows 10 and 11 know their Start menu by its host process's name; the demo shell runs under
# it for their shapes.
MENU_HOST = "StartMenuExperienceHost.exe"
# The rows of the orb's right-click menu, as many Down keys away.
ABOUT_ROW, START_WITH_WINDOWS_ROW = 2, 3
AWAY = (1000, 400)  # a place for the mouse away from the orb, its menus and the taskbar
MARGIN = 16  # around what a cropped picture shows


def wait_for_orb_on_button(prefix, timeout=30, placed=orb_as_on_windows7):
    """Waits until the orb sits on the Start button of the taskbar there (Wine's own, or a
    stand-in's) as placed says it should; its rectangle."""
    state = prefix.wait_for(lambda: orb_placed(s := taskbar_state(prefix), placed) and s,
                            timeout=timeout)
    assert state, f"the orb is not on the Start button: {taskbar_state(prefix)}"
    return rect_of(state["orb"])


@contextlib.contextmanager
def standin_start_menu(prefix, orb):
    """Holds a Start menu open: the stand-in's, shown alone, whatever the taskbar."""
    start_menu = StandInShell(prefix, dock=None)
    try:
        yield
    finally:
        start_menu.exit()


def save_orb_screenshots(prefix, folder, timeout=30, start_menu=standin_start_menu,
                         placed=orb_as_on_windows7):
    """With the product started in the prefix, waits until the orb sits on the Start button of
    the taskbar there (Wine's own, or a stand-in's) as placed says it should, and saves what the
    screen shows at rest (rest.png), with the mouse over the orb (hover.png) and while a Start
    menu is open (pressed.png), which start_menu(prefix, orb's rectangle), a context manager,
    holds open. Returns the orb's rectangle and the three paths."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    orb = wait_for_orb_on_button(prefix, timeout, placed)
    corner, size = orb[:2], (orb[2] - orb[0], orb[3] - orb[1])
    shots = {name: folder / f"{name}.png" for name in ("rest", "hover", "pressed")}
    prefix.xdotool("mousemove", 1000, 10)
    assert wait_for_frame(prefix, corner, REST, size=size), "the orb does not show its rest frame"
    prefix.screenshot(shots["rest"])
    # The ball's middle may lie below the screen's edge on a low taskbar: point at its
    # visible part.
    centre = ball_centre(orb)
    prefix.xdotool("mousemove", centre[0], min(centre[1], SCREEN_HEIGHT - 4))
    assert wait_for_frame(prefix, corner, HOVER, size=size), \
        "the orb does not show its hover frame"
    prefix.screenshot(shots["hover"])
    with start_menu(prefix, orb):
        assert wait_for_frame(prefix, corner, PRESSED, size=size), \
            "the orb does not show its pressed frame"
        prefix.screenshot(shots["pressed"])
    return orb, shots


def show_install_dir(prefix):
    root = install_dir(prefix)
    print(f"Files in {INSTALL_DIRS[prefix.arch]}:")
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


def show_state(prefix, heading):
    print(f"== {heading}")
    show_install_dir(prefix)
    show_registry(prefix)
    autostart = prefix.reg_query(RUN_KEY, "Lumek")
    print(f"Autostart value {RUN_KEY}\\Lumek: {autostart if autostart is not None else '(absent)'}")
    running = prefix.processes("Lumek.exe")
    print("Lumek.exe running:", ", ".join(running) if running else "no")
    print()


def saved(what, path):
    print(f"  {what}: {path}")
    return path


# Pictures: crops of the screen, and the ones the README shows.

def region_around(*rects, margin=MARGIN):
    """The smallest rectangle (left, top, right, bottom) that holds them all and a margin,
    within the screen."""
    return (max(min(r[0] for r in rects) - margin, 0), max(min(r[1] for r in rects) - margin, 0),
            min(max(r[2] for r in rects) + margin, SCREEN_WIDTH),
            min(max(r[3] for r in rects) + margin, SCREEN_HEIGHT))


def changed_region(before, after):
    """Where two screenshots differ, as (left, top, right, bottom)."""
    geometry = subprocess.run(
        ["convert", str(before), str(after), "-compose", "difference", "-composite",
         "-fuzz", "2%", "-trim", "-format", "%w %h %X %Y", "info:"],
        capture_output=True, check=True, text=True).stdout.split()
    width, height, left, top = (int(v) for v in geometry)
    return left, top, left + width, top + height


def crop_args(region):
    left, top, right, bottom = region
    return ["-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage"]


def write_small_png(arguments, path):
    """Runs convert on the arguments into a PNG of few colours, for docs/."""
    subprocess.run(["convert", *arguments, "-strip", "-dither", "None", "-colors", "256",
                    "-define", "png:compression-level=9", f"PNG8:{path}"], check=True)
    return path


def crop(shot, region, path):
    return write_small_png([str(shot), *crop_args(region)], path)


def close_up(shots, region, path):
    """That region of the rest, hover and pressed shots, side by side, enlarged."""
    parts = [["(", str(shots[name]), *crop_args(region), ")"]
             for name in ("rest", "hover", "pressed")]
    return write_small_png([*sum(parts, []), "-bordercolor", "white", "-border", "4",
                            "+append", "-scale", "200%"], path)


# The desktop shaped as Windows 7's.

@contextlib.contextmanager
def shells_start_menu(prefix, orb):
    """Holds the demo shell's Start menu open: the orb, under the mouse, opens it on a click;
    a click in the menu, just above the taskbar, closes it."""
    prefix.xdotool("click", "1")
    try:
        yield
    finally:
        taskbar = rect_of(taskbar_state(prefix)["taskbar"])
        prefix.xdotool("mousemove", 300, taskbar[1] - 60, "click", "1")
        assert wait_for_frame(prefix, orb[:2], REST, size=(orb[2] - orb[0], orb[3] - orb[1])), \
            "the Start menu did not close"


def save_orb_menu(prefix, corner, folder, before):
    """Checks "Start With Windows" in the orb's right-click menu, opens the menu again and
    saves it; returns the picture and the menu's rectangle."""
    choose_from_orb_menu(prefix, corner, START_WITH_WINDOWS_ROW)
    assert prefix.wait_for(lambda: prefix.reg_query(RUN_KEY, "Lumek")), "no autostart value"
    prefix.screenshot(before)
    # The mouse comes onto the orb anew and the orb lights up before the click, so that the
    # picture shows the same frame from run to run.
    prefix.xdotool("mousemove", *AWAY)
    assert wait_for_frame(prefix, corner, REST), "the orb away from the mouse is lit"
    prefix.xdotool("mousemove", corner[0] + ORB_CENTRE[0], corner[1] + ORB_CENTRE[1])
    assert wait_for_frame(prefix, corner, HOVER), "the orb under the mouse is not lit"
    menu = rect_of(open_orb_menu(prefix, corner).split("rect=")[1])
    path = folder / "orb-menu.png"
    prefix.screenshot(path)
    orbprobe(prefix, "keys", "escape")
    return path, menu


def save_about_box(prefix, corner, folder):
    choose_from_orb_menu(prefix, corner, ABOUT_ROW)
    orbprobe(prefix, "box", "About")
    path = folder / "about.png"
    prefix.screenshot(path)
    orbprobe(prefix, "close-box", "About")
    return path


def drag_taskbar_to_top(prefix, folder):
    """Drags the taskbar by its free part, between the band area and the clock, to the top
    of the screen; saves the screen once the orb has followed. Returns the picture and the
    orb's corner."""
    taskbar = rect_of(taskbar_state(prefix)["taskbar"])
    grab = (taskbar[2] - 200, (taskbar[1] + taskbar[3]) // 2)
    prefix.xdotool("mousemove", *grab, "mousedown", "1", "sleep", "0.3", "mousemove", grab[0],
                   SCREEN_HEIGHT // 2, "sleep", "0.3", "mousemove", grab[0], 10, "sleep", "0.3",
                   "mouseup", "1")
    assert prefix.wait_for(lambda: rect_of(taskbar_state(prefix)["taskbar"])[1] == 0), \
        "the taskbar did not move to the top"
    corner = wait_for_orb_on_button(prefix)[:2]
    prefix.xdotool("mousemove", *AWAY)
    assert wait_for_frame(prefix, corner, REST), "the orb does not show its rest frame"
    path = folder / "taskbar-top.png"
    prefix.screenshot(path)
    return path, corner


def windows7_pictures(prefix):
    folder = PICTURES / "windows7"
    folder.mkdir(parents=True, exist_ok=True)
    print("Pictures of the orb on a desktop shaped as Windows 7's:")
    orb, shots = save_orb_screenshots(prefix, folder, start_menu=shells_start_menu)
    corner = orb[:2]
    saved("the whole screen, the orb at rest on the Start button", shots["rest"])
    saved("the orb under the mouse", shots["hover"])
    saved("the orb pressed, the Start menu open", shots["pressed"])
    with tempfile.TemporaryDirectory() as scratch:
        before = f"{scratch}/before.png"
        orb_menu, menu = save_orb_menu(prefix, corner, folder, before)
        saved("its right-click menu, Start With Windows checked", orb_menu)
        about = saved("its About box", save_about_box(prefix, corner, folder))
        about_region = region_around(changed_region(before, about), orb)
    top, top_corner = drag_taskbar_to_top(prefix, folder)
    saved("the orb on the taskbar moved to the top edge", top)

    print("Copied into docs/ for the README:")
    DOCS.mkdir(exist_ok=True)
    saved("the whole screen", write_small_png([str(shots["rest"])], DOCS / "desktop.png"))
    saved("rest, hover and pressed, enlarged",
          close_up(shots, taskbar_end(orb), DOCS / "orb-states.png"))
    menu_region = region_around(changed_region(shots["hover"], shots["pressed"]),
                                orb)
    saved("the Start menu", crop(shots["pressed"], menu_region, DOCS / "start-menu.png"))
    saved("the right-click menu",
          crop(orb_menu, region_around(menu, orb), DOCS / "orb-menu.png"))
    saved("the About box", crop(about, about_region, DOCS / "about.png"))
    top_region = region_around((0, 0, SCREEN_WIDTH, top_corner[1] + FRAME_HEIGHT), margin=0)
    saved("the taskbar at the top", crop(top, top_region, DOCS / "taskbar-top.png"))
    print()


def taskbar_end(orb):
    """The taskbar's left end, with the orb on it."""
    _, top, right, bottom = orb
    return region_around((0, top, right, bottom))


def wine_taskbar_pictures(prefix, name):
    print(f"Pictures of the orb on Wine's own taskbar ({prefix.arch}):")
    orb, shots = save_orb_screenshots(prefix, PICTURES / name)
    saved("the whole screen, the orb at rest", shots["rest"])
    saved("the orb under the mouse", shots["hover"])
    saved("the orb pressed while a Start menu is open", shots["pressed"])
    saved("the three side by side, enlarged",
          close_up(shots, taskbar_end(orb), PICTURES / name / "orb-states.png"))
    print()


def immersive_pictures(name, title):
    """Pictures of the orb on a desktop of that shape (windows10, windows11), some of them
    copied into docs/ as NAME-desktop.png, NAME-states.png and NAME-start-menu.png."""
    def pictures(prefix):
        folder = PICTURES / name
        print(f"Pictures of the orb on a desktop shaped as {title}'s:")
        orb, shots = save_orb_screenshots(prefix, folder, start_menu=shells_start_menu,
                                          placed=ball_on_button)
        saved("the whole screen, the orb at rest on the Start button", shots["rest"])
        saved("the orb under the mouse", shots["hover"])
        saved("the orb pressed, the Start menu open", shots["pressed"])
        taskbar = rect_of(taskbar_state(prefix)["taskbar"])
        around_orb = region_around((orb[0] - 60, taskbar[1], orb[2] + 60, SCREEN_HEIGHT))
        print("Copied into docs/ for the README:")
        saved("the whole screen", write_small_png([str(shots["rest"])], DOCS / f"{name}.png"))
        saved("rest, hover and pressed, enlarged",
              close_up(shots, around_orb, DOCS / f"{name}-states.png"))
        menu_region = region_around(changed_region(shots["hover"], shots["pressed"]), orb)
        saved("the Start menu",
              crop(shots["pressed"], menu_region, DOCS / f"{name}-start-menu.png"))
        print()
    return pictures


def run(heading, prefix, pictures, start_shell=None):
    """Installs into the prefix (once start_shell has started a shell there), shows the
    product there in pictures, and uninstalls."""
    print(f"######## {heading}\n")
    with prefix:
        if start_shell:
            start_shell(prefix)
        print(f"Running {SETUP_FOLDER}\\LumekSetup.exe in a fresh Wine prefix ...")
        result = run_setup(prefix)
        print(f"LumekSetup.exe exited with code {result.returncode}\n")
        prefix.wait_for(lambda: prefix.processes("Lumek.exe"))
        show_state(prefix, "After the install")
        pictures(prefix)

        # The product holds its files while it runs, and Wine's WMI cannot show the
        # uninstaller that it runs: end it first, as the user would.
        prefix.kill("Lumek.exe")
        uninstaller = INSTALL_DIRS[prefix.arch] + "KillMe.exe"
        print(f"Running {uninstaller} ...")
        result = prefix.run_wine(uninstaller)
        print(f"KillMe.exe exited with code {result.returncode}\n")
        show_state(prefix, "After the uninstall")


def start_demo_shell(prefix, look=None):
    """Starts the demo shell, shaped as Windows 7's or as look (windows10, windows11) has it:
    then under the name of the Start menu's host."""
    program = DEMO_SHELL
    if look:
        program = prefix.unix(f"C:\\Lumek Demo\\{MENU_HOST}")
        program.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(DEMO_SHELL, program)
    prefix.start_wine(program, *([look] if look else []))
    assert prefix.wait_for(lambda: taskbar_state(prefix)["button"] != "none", timeout=20), \
        "the demo shell did not start"


# Scaled displays and two monitors, on tests/product's stand-in shell.

def taken_over(state):
    return state["orb_visible"] == "1" and state["button_visible"] == "0"


def orb_on_stand_in(prefix, folder, layout=None, options=(), ready=taken_over):
    """Starts the stand-in shell (layout, options as StandInShell takes them) and the product
    installed in the prefix, waits until the state is ready, and saves the screen with the mouse
    away as folder/NAME.png; its path."""
    install_product(prefix)
    shell = StandInShell(prefix, layout=layout, options=options)
    prefix.start_wine(product(prefix))
    assert prefix.wait_for(lambda: ready(taskbar_state(prefix)), timeout=30), \
        f"the orb did not take the Start button's place: {taskbar_state(prefix)}"
    prefix.xdotool("mousemove", 10, 10)
    time.sleep(1)
    folder.mkdir(parents=True, exist_ok=True)
    shot = folder / "rest.png"
    prefix.screenshot(shot)
    return shell, shot


def scaling_pictures():
    """The same desktop at 100 % and at 150 % (144 dpi, the taskbar as a shell lays it out
    there): the bottom left corners side by side, enlarged, copied into docs/ as scaling.png."""
    print("######## At 100 % and at 150 % scaling\n")
    shots = []
    for dpi, layout, name in ((None, SHELL_LAYOUTS["bottom"], "100"),
                              (144, SCALED_LAYOUT, "150")):
        with Prefix(shell_taskbar=False, dpi=dpi) as prefix:
            shell, shot = orb_on_stand_in(prefix, PICTURES / f"scaling-{name}", layout)
            saved(f"the whole screen at {name} %", shot)
            shots.append(shot)
            shell.exit()
    corner = crop_args((0, 560, 280, SCREEN_HEIGHT))
    parts = sum((["(", str(shot), *corner, ")"] for shot in shots), [])
    print("Copied into docs/ for the README:")
    saved("100 % and 150 %, enlarged", write_small_png(
        [*parts, "-bordercolor", "white", "-border", "4", "+append", "-scale", "200%"],
        DOCS / "scaling.png"))
    print()


def two_taskbars_pictures():
    """Two monitors side by side, a taskbar shaped as Windows 10's on the left one and a
    secondary taskbar on the right one, an orb on each: the bottom of the screen, copied into
    docs/ as two-taskbars.png."""
    print("######## Two monitors, a taskbar on each\n")
    with Prefix(shell_taskbar=False, screen=TWO_MONITORS) as prefix:
        start_secondary_taskbar(prefix)
        shell, shot = orb_on_stand_in(
            prefix, PICTURES / "two-taskbars", options=["windows10"],
            ready=lambda s: taken_over(s) and len(s["orb_rects"].split(";")) == 2)
        saved("the whole screen", shot)
        print("Copied into docs/ for the README:")
        saved("the bottom of both monitors", write_small_png(
            [str(shot), *crop_args((0, 648, TWO_MONITORS[0], SCREEN_HEIGHT))],
            DOCS / "two-taskbars.png"))
        shell.run("secondary-exit")
        shell.exit()
    print()


def main():
    run("On a desktop shaped as Windows 7's", Prefix(shell_taskbar=False), windows7_pictures,
        start_shell=start_demo_shell)
    for look, title in (("windows10", "Windows 10"), ("windows11", "Windows 11")):
        run(f"On a desktop shaped as {title}'s", Prefix(shell_taskbar=False),
            immersive_pictures(look, title),
            start_shell=lambda prefix, look=look: start_demo_shell(prefix, look))
    run("On Wine's own taskbar", Prefix(), lambda prefix: wine_taskbar_pictures(prefix, "wine"))
    run("On Wine's own taskbar, 64-bit Windows", Prefix(arch="win64"),
        lambda prefix: wine_taskbar_pictures(prefix, "wine64"))
    scaling_pictures()
    two_taskbars_pictures()


if __name__ == "__main__":
    main()
