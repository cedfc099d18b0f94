"""The benchmark's body; scripts/bench builds everything and prepares the template prefix first.

Measures the shipped binaries against their size caps, the installer against NSIS peers,
the update and refill runs, the product at rest against minimal programs that show the floor
of its design, the cost of the taskbar forwarding and the extraction of large payloads.
Every comparison is measured side by side in the same run, and every figure is the median of
LUMEK_BENCH_RUNS runs (5 by default; fresh installs in LUMEK_BENCH_INSTALL_PAIRS pairs, 15 by
default; the 60 s windows at rest, LUMEK_BENCH_REST_RUNS, 3 by default), printed with its
spread. Prints one table and keeps it, with the date and the
machine, in bench/results.md; exits with 1 when a goal is missed by more than the noise.
"""
import datetime
import os
import pathlib
import shutil
import statistics
import struct
import subprocess
import sys
import time

from winelab import Prefix, pe
from winelab.build import BIN, BIN64, BUILD_DIR, ROOT
from winelab.lumek import FLAG_PNG, SETUP_FOLDER, UNINSTALL_KEY, install_dir
from winelab.standin import TWO_MONITORS, StandInShell, start_secondary_taskbar, taskbar_state

BENCH = BUILD_DIR / "bench"
BENCH64 = BUILD_DIR / "x64" / "bench"
RUNS = int(os.environ.get("LUMEK_BENCH_RUNS", "5"))
# Installs are cheap and their times spread widely: more of them, in pairs.
INSTALL_PAIRS = int(os.environ.get("LUMEK_BENCH_INSTALL_PAIRS", "15"))
REST_RUNS = int(os.environ.get("LUMEK_BENCH_REST_RUNS", "3"))
STARTED = float(os.environ.get("LUMEK_BENCH_STARTED", time.time()))
RESULTS = ROOT / "bench" / "results.md"

# The hook library's first cap, 7,221 B, did not hold its channel to the shell, its bounded
# forwarding and its give-back of the taskbar: both builds now share the 64-bit one.
CAPS = [("Lumek.exe", BIN, 69_632), ("StartHook.dll", BIN, 10_240), ("KillMe.exe", BIN, 24_576),
        ("LumekSetup.exe", BIN, 196_608), ("64-bit Lumek.exe", BIN64, 69_632),
        ("64-bit StartHook.dll", BIN64, 10_240)]
LARGE_PAYLOADS_MIB = [int(size) for size in (BENCH / "large-payloads.txt").read_text().split()]
REST_SECONDS = 60
TASKBAR_MESSAGES = 5000
INSTALLED_FLAG = "Resources/Flag.png"
UNINSTALL_VALUES = ["DisplayIcon", "DisplayName", "UninstallString", "UninstallPath", "Publisher",
                    "InstallLocation", "DisplayVersion", "EstimatedSize", "InstallDate", "NoModify",
                    "NoRepair"]
MIB = 1024 * 1024
# The two kinds of install timing, which must never be compared with each other.
INSIDE = "timed inside the prefix"
FROM_LINUX = "timed from Linux, Wine's start included"
NOISE_RULE = ("A goal holds a ratio measured within each run (for fresh installs, within each "
              "round of Lumek and the peers side by side). Its noise is the interquartile range of that ratio over "
              "the runs; the bench fails (exit 1) when the median ratio exceeds the goal by "
              "more than that noise.")


def spread(values, text_of):
    """The median with the spread beside it: "median (min–max)"; a single value alone."""
    if len(values) == 1:
        return text_of(values[0])
    low, high = text_of(min(values)), text_of(max(values))
    return f"{text_of(statistics.median(values))} ({low}–{high})"


class Table:
    """The rows of the one table: what was measured, Lumek's figure, what it is held against,
    the ratio of the two within each run, and the goal for that ratio."""

    HEADER = ["#", "Figure", "Lumek", "Against", "Ratio", "Goal", "Result"]

    def __init__(self):
        self.rows = []
        self.failures = []

    def add(self, item, figure, lumek, against="", ratios=None, goal=None):
        """ratios: the ratio of each run; goal: the most that their median may be."""
        ratio = spread(ratios, "{:.2f}".format) if ratios else ""
        result = self.judge(figure, ratios, goal) if goal is not None else ""
        self.rows.append([str(item), figure, lumek, against, ratio,
                          f"≤ {goal:.2f}" if goal is not None else "", result])

    def judge(self, figure, ratios, goal):
        median = statistics.median(ratios)
        noise = interquartile_range(ratios)
        if median <= goal:
            return "met"
        if median <= goal + noise:
            return f"missed within noise (IQR {noise:.2f})"
        self.failures.append(f"{figure}: {median:.2f}, goal {goal:.2f}, noise (IQR) {noise:.2f}")
        return f"MISSED (noise: IQR {noise:.2f})"

    def markdown(self):
        lines = [self.HEADER, ["---"] * len(self.HEADER)] + self.rows
        widths = [max(len(line[column]) for line in lines) for column in range(len(self.HEADER))]
        return "\n".join("| " + " | ".join(cell.ljust(width) for cell, width in zip(line, widths))
                         + " |" for line in lines)


def interquartile_range(values):
    """The spread of the middle half of the values; 0 for a single value."""
    if len(values) < 2:
        return 0.0
    lower, _, upper = statistics.quantiles(values, n=4, method="inclusive")
    return upper - lower


def milliseconds(seconds):
    return f"{seconds * 1000:,.0f} ms"


def microseconds(seconds):
    return f"{seconds * 1e6:,.1f} µs"


def per_mebibyte(seconds):
    return f"{seconds * 1000:,.2f} ms/MiB"


def mebibytes(size):
    return f"{size / MIB:,.1f} MiB"


def repeat(measure, runs=RUNS):
    """Runs measure that many times; for each figure of the tuples it returns, its list of
    values over the runs."""
    return [list(figures) for figures in zip(*(measure() for _ in range(runs)))]


def ratios(ours, theirs):
    return [a / b for a, b in zip(ours, theirs)]


def orb_size():
    """The size of one frame of the carried image strip: the orb's size on screen."""
    width, height = struct.unpack(">II", FLAG_PNG.read_bytes()[16:24])
    return width, round(height / 3)


def copy_into(prefix, source, windows_folder):
    """Copies a file into a folder of the prefix; returns its Windows path.

    Everything written so far (the copy of the prefix included) goes to the disk first, so
    that its write-back does not land in a measurement, where the installer's own flushes
    would wait for it."""
    prefix.unix(windows_folder).mkdir(parents=True, exist_ok=True)
    shutil.copy(source, prefix.unix(windows_folder))
    os.sync()
    return windows_folder + "\\" + source.name


def wine_figures(prefix, *args):
    """Runs a helper that prints figures in microseconds; returns them in seconds."""
    result = prefix.run_wine(*args)
    if result.returncode != 0:
        raise RuntimeError(f"{args}: exit {result.returncode}: "
                           + result.stderr.decode(errors="replace"))
    return [int(figure) / 1e6 for figure in result.stdout.split()]


def timed_run(prefix, program):
    """Runs a Windows program to its end; its wall time in seconds and its peak resident
    memory in bytes (the Wine process is our child, so the kernel keeps its peak for us)."""
    start = time.monotonic()
    process = subprocess.Popen(["wine", program], env=prefix.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError(f"{program}: exit {process.returncode}")
    return elapsed, usage.ru_maxrss * 1024


def close_product(prefix):
    """Closes the orb that the last installer run started, and waits until the product ended."""
    wine_figures(prefix, BENCH / "OrbWatch.exe", "close")
    if not prefix.wait_for(lambda: not prefix.processes("Lumek.exe"), timeout=30):
        raise RuntimeError("the product did not end")


def installation(prefix):
    """What an installer left: every file under the installation folder with its size, and
    the uninstall values."""
    folder = install_dir(prefix)
    files = {str(path.relative_to(folder)): path.stat().st_size
             for path in folder.rglob("*") if path.is_file()}
    values = {name: prefix.reg_query(UNINSTALL_KEY, name) for name in UNINSTALL_VALUES}
    return files, values


# 1. Sizes against the caps; each binary must also stand alone, needing no runtime DLL of
# the compiler's that a user's machine does not have.
def runtime_dlls(binary):
    return [name for name in pe.imports(pe.load(binary))
            if name.startswith(("libgcc", "libstdc++", "libwinpthread"))]


def sizes(table):
    for label, folder, cap in CAPS:
        binary = folder / label.removeprefix("64-bit ")
        size = binary.stat().st_size
        table.add(1, f"Size of {label}", f"{size:,} B", f"cap {cap:,} B", [size / cap], 1.0)
        needed = runtime_dlls(binary)
        if needed:
            table.failures.append(f"{label} needs {', '.join(needed)}")
    peer = (BENCH / "LumekPeerSetup.exe").stat().st_size
    setup = (BIN / "LumekSetup.exe").stat().st_size
    table.add(1, "Size of the installer (with both builds of the product)", f"{setup:,} B",
              f"NSIS peer {peer:,} B (32-bit build only)", [setup / peer])


# 2. Fresh install, from the installer's start to the orb on screen, against the NSIS peer.
def fresh_install(installer):
    width, height = orb_size()
    with Prefix() as prefix:
        path = copy_into(prefix, installer, SETUP_FOLDER)
        ended, shown = wine_figures(prefix, BENCH / "OrbWatch.exe", "launch", path, width, height)
        return ended, shown, installation(prefix)


def floor_and_shell_start():
    """In a fresh prefix as in a fresh install, the seconds of a program that ends at once,
    from its start to its end (the floor of any installer here); then the installer's way of
    starting the product in its two halves, reaching the desktop shell's automation object and
    the shell's ShellExecute on it, and a direct start."""
    with Prefix() as prefix:
        folder = r"C:\bench"
        empty = copy_into(prefix, BENCH / "EmptyProgram.exe", folder)
        [nothing] = wine_figures(prefix, BENCH / "OrbWatch.exe", "run", empty)
        program = copy_into(prefix, BENCH / "MinimalWindow.exe", folder)
        return (nothing, *wine_figures(prefix, BENCH / "ShellStart.exe", program, folder))


# The installers of a fresh install side by side: Lumek's, the NSIS peer doing the same work
# (the product started through the desktop shell), and the NSIS peer starting it directly.
INSTALLERS = {"Lumek": BIN / "LumekSetup.exe", "peer": BENCH / "LumekPeerSetup.exe",
              "direct peer": BENCH / "LumekPeerSetupDirect.exe"}


def same_job(lumek, peer):
    """Whether two installations are alike: the same files and uninstall values; the size may
    differ by the rounding of its last KiB (NSIS rounds down)."""
    (files, values), (peer_files, peer_values) = lumek, peer
    values, peer_values = dict(values), dict(peer_values)
    size, peer_size = (int(v.pop("EstimatedSize"), 0) for v in (values, peer_values))
    return files == peer_files and values == peer_values and abs(size - peer_size) <= 1


def fresh_installs(table):
    runs = {name: [] for name in INSTALLERS}
    for pair in range(INSTALL_PAIRS):
        # Lumek and the peers take turns at going first, so that a change of the machine's load
        # during a pair falls on each alike.
        order = list(INSTALLERS) if pair % 2 == 0 else list(reversed(INSTALLERS))
        for name in order:
            runs[name].append(fresh_install(INSTALLERS[name]))
    starts = [floor_and_shell_start() for _ in range(RUNS)]
    for name in ("peer", "direct peer"):
        if not same_job(runs["Lumek"][0][2], runs[name][0][2]):
            raise RuntimeError(f"the {name} does not do the same job:\n{runs['Lumek'][0][2]}\n"
                               f"{runs[name][0][2]}")
    for index, figure, goal in ((0, "Fresh install, start to installer's end", 0.8),
                                (1, "Fresh install, start to orb on screen", 1.0)):
        ours = [run[index] for run in runs["Lumek"]]
        for name, against, row_goal in (
                ("peer", "NSIS peer, starting it through the shell", goal),
                ("direct peer", "NSIS peer starting it directly (with its rights)", None)):
            theirs = [run[index] for run in runs[name]]
            table.add(2, f"{figure} ({INSIDE})", spread(ours, milliseconds),
                      f"{against} {spread(theirs, milliseconds)}", ratios(ours, theirs), row_goal)
    # The installer starts the product through the desktop shell, so that it does not run with
    # the installer's rights. Under Wine that is a chain of calls into explorer.exe: the
    # installer makes all but the last while it installs.
    nothing, reach, execute, direct = ([run[index] for run in starts] for index in range(4))
    peer_ends = [run[0] for run in runs["peer"]][:RUNS]
    table.add(2, f"A program that ends at once, start to end ({INSIDE})",
              spread(nothing, milliseconds),
              f"NSIS peer to its end {spread(peer_ends, milliseconds)}", ratios(nothing, peer_ends))
    table.add(2, f"Reaching the desktop shell's automation object, made while the installer "
                 f"installs ({INSIDE})", spread(reach, milliseconds),
              f"a direct start {spread(direct, milliseconds)}", ratios(reach, direct))
    table.add(2, f"The shell's ShellExecute on it, the installer's last step ({INSIDE})",
              spread(execute, milliseconds), f"a direct start {spread(direct, milliseconds)}",
              ratios(execute, direct))


# 3. Update and refill runs on an installation, against a fresh install in the same prefix.
def reinstall_runs(table):
    with Prefix() as prefix:
        setup = copy_into(prefix, BIN / "LumekSetup.exe", SETUP_FOLDER)
        flag = install_dir(prefix) / INSTALLED_FLAG

        def fresh():
            shutil.rmtree(install_dir(prefix), ignore_errors=True)
            prefix.reg_delete(UNINSTALL_KEY)
            return run()

        def refill():
            flag.unlink()
            return run()

        def run():
            elapsed, _ = timed_run(prefix, setup)
            close_product(prefix)
            return elapsed

        fresh_times, update_times, refill_times = repeat(lambda: (fresh(), run(), refill()))
    against = f"fresh install {spread(fresh_times, milliseconds)}"
    table.add(3, f"Update run, nothing to write ({FROM_LINUX})", spread(update_times, milliseconds),
              against, ratios(update_times, fresh_times))
    table.add(3, f"Refill run, Flag.png missing ({FROM_LINUX})", spread(refill_times, milliseconds),
              against, ratios(refill_times, fresh_times))


# 4. The product at rest against the floor of its design: the two-timer program for CPU, the
# GDI+ program for memory, on the same desktop. Each program runs in a prefix of its own, so
# that what its calls cost the prefix's wineserver, its shell (explorer.exe, and the stand-in
# shell where there is one) and its display's X server is counted as its own; all of them run
# through the same 60 s window, and each window is a fresh set of prefixes.
def two_taskbars(prefix):
    """The stand-in shell's taskbar on the left half of a wide screen and a secondary taskbar
    on the right half, as on two monitors."""
    StandInShell(prefix)
    start_secondary_taskbar(prefix)
    if not prefix.wait_for(lambda: taskbar_state(prefix)["secondary"] != "none", timeout=20):
        raise RuntimeError("the secondary taskbar did not start")


# Each desktop: its name in the table, how its prefixes are made (Prefix's arguments), what
# starts the shell in place of Wine's taskbar (None: Wine's taskbar stays), and the programs
# that run at rest there, the product first.
STAND_IN = {"shell_taskbar": False}
DESKTOPS = [("Wine's taskbar", {}, None, ["Lumek", "two timers", "GDI+ image"]),
            ("stand-in shell with Start menu", STAND_IN, StandInShell, ["Lumek", "two timers"]),
            ("64-bit, Wine's taskbar", {"arch": "win64"}, None,
             ["Lumek", "two timers", "GDI+ image"]),
            ("stand-in shell with a secondary taskbar, 2048 x 768",
             {**STAND_IN, "screen": TWO_MONITORS}, two_taskbars,
             ["Lumek", "two timers", "GDI+ image"])]
BASELINE_FOLDERS = {"win32": BENCH, "win64": BENCH64}


def cpu_seconds(pid):
    """User and system time of a Linux process; 0 once it has ended."""
    try:
        fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_bytes(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) * 1024
    raise RuntimeError(f"no VmRSS for {pid}")


def prefix_processes(prefix):
    """Every Linux process of a prefix (its wineserver, services and shell, the programs)
    and its display's X server."""
    marker = b"WINEPREFIX=" + str(prefix.path).encode()
    found = [prefix.display.xvfb.pid]
    for proc in pathlib.Path("/proc").iterdir():
        try:
            if proc.name.isdigit() and marker in (proc / "environ").read_bytes().split(b"\0"):
                found.append(int(proc.name))
        except OSError:
            continue
    return found


def orb_on_every_taskbar(prefix):
    """Whether the screen shows an orb for the shell's taskbar and for the secondary one, where
    there is one."""
    state = taskbar_state(prefix)
    taskbars = 1 if state["secondary"] == "none" else 2
    orbs = 0 if state["orb_rects"] == "none" else len(state["orb_rects"].split(";"))
    return orbs == taskbars


def start_product(prefix):
    """Installs and starts the product; its process, once its orb is on every taskbar."""
    width, height = orb_size()
    setup = copy_into(prefix, BIN / "LumekSetup.exe", SETUP_FOLDER)
    wine_figures(prefix, BENCH / "OrbWatch.exe", "launch", setup, width, height)
    if not prefix.wait_for(lambda: orb_on_every_taskbar(prefix), timeout=30):
        raise RuntimeError(f"the product has no orb on every taskbar: {taskbar_state(prefix)}")
    return prefix.process_ids("Lumek.exe")[0]


def baseline_starter(name):
    """Starts a minimal program of the prefix's architecture, with the product's image where
    the product keeps it beside its program."""
    def start(prefix):
        folder = r"C:\bench"
        copy_into(prefix, FLAG_PNG, folder + r"\Resources")
        prefix.start_wine(copy_into(prefix, BASELINE_FOLDERS[prefix.arch] / name, folder))
        if not prefix.wait_for(lambda: prefix.process_ids(name), timeout=30):
            raise RuntimeError(f"{name} did not start")
        return prefix.process_ids(name)[0]
    return start


AT_REST = {"Lumek": start_product, "two timers": baseline_starter("TwoTimers.exe"),
           "GDI+ image": baseline_starter("GdiplusImage.exe")}


def rest_window():
    """One 60 s window of every program at rest, each in its own prefix; by (desktop, program)
    the CPU seconds of the program alone and with the rest of its prefix and its X server,
    and its resident memory at the end."""
    running = {}
    try:
        for desktop, options, shell, programs in DESKTOPS:
            for program in programs:
                prefix = Prefix(**options)
                # Closed at the end even when the program does not start.
                running[desktop, program] = prefix, None
                if shell:
                    shell(prefix)
                running[desktop, program] = prefix, AT_REST[program](prefix)
        # Past the start-up of the last programs and of the Wine desktop's own work.
        time.sleep(3)
        before = {key: {pid: cpu_seconds(pid) for pid in prefix_processes(prefix)}
                  for key, (prefix, _) in running.items()}
        time.sleep(REST_SECONDS)
        figures = {}
        for key, (prefix, pid) in running.items():
            pids = set(before[key]) | set(prefix_processes(prefix))
            used = {p: cpu_seconds(p) - before[key].get(p, 0.0) for p in pids}
            figures[key] = used[pid], sum(used.values()), resident_bytes(pid)
        return figures
    finally:
        for prefix, _ in running.values():
            prefix.close()


def at_rest(table):
    windows = [rest_window() for _ in range(REST_RUNS)]
    # The kernel counts CPU time in clock ticks: a baseline under one tick counts as one.
    tick = 1 / os.sysconf("SC_CLK_TCK")

    def values(desktop, program, index):
        return [window[desktop, program][index] for window in windows]

    for desktop, _, _, programs in DESKTOPS:
        for index, what, goal in ((1, "program + its prefix + X server", 1.5),
                                  (0, "program alone", None)):
            ours, theirs = values(desktop, "Lumek", index), values(desktop, "two timers", index)
            table.add(4, f"CPU at rest {REST_SECONDS} s, {desktop}: {what}",
                      spread(ours, milliseconds),
                      f"two-timer program {spread(theirs, milliseconds)}",
                      ratios(ours, [max(figure, tick) for figure in theirs]), goal)
        if "GDI+ image" in programs:
            ours, theirs = values(desktop, "Lumek", 2), values(desktop, "GDI+ image", 2)
            table.add(4, f"Resident memory at rest, {desktop}", spread(ours, mebibytes),
                      f"GDI+ image program {spread(theirs, mebibytes)}", ratios(ours, theirs),
                      1.1)


# 5. What the synchronous forwarding adds to each taskbar message.
def taskbar_forwarding(table):
    with Prefix() as prefix:
        folder = r"C:\bench\Lumek"
        product = copy_into(prefix, BIN / "Lumek.exe", folder)
        copy_into(prefix, BIN / "StartHook.dll", folder)
        copy_into(prefix, FLAG_PNG, folder + r"\Resources")
        rounds = repeat(lambda: wine_figures(
            prefix, BENCH / "TaskbarStandIn.exe", TASKBAR_MESSAGES, product))
    plain, forwarded, to_other_process = ([total / TASKBAR_MESSAGES for total in values]
                                          for values in rounds)
    added = [f - p for f, p in zip(forwarded, plain)]
    table.add(5, "Taskbar message, forwarded to the product", spread(forwarded, microseconds),
              f"not subclassed {spread(plain, microseconds)}", ratios(forwarded, plain))
    table.add(5, "What the forwarding adds to each message", spread(added, microseconds),
              f"one message to another process {spread(to_other_process, microseconds)}",
              ratios(added, to_other_process), 1.5)


# 6. Extraction of large payloads: a refill run that writes only the image, grown to each
# size, side by side with the carried image. Linear means the same time per MiB at every size.
def extraction(table):
    small_mib = FLAG_PNG.stat().st_size / MIB
    sizes_mib = [small_mib] + LARGE_PAYLOADS_MIB
    with Prefix() as prefix:
        setups = [copy_into(prefix, BIN / "LumekSetup.exe", SETUP_FOLDER)]
        setups += [copy_into(prefix, BENCH / f"LumekSetupLarge{mib}.exe", SETUP_FOLDER)
                   for mib in LARGE_PAYLOADS_MIB]
        timed_run(prefix, setups[0])
        close_product(prefix)
        flag = install_dir(prefix) / INSTALLED_FLAG

        def refill(setup):
            flag.unlink()
            figures = timed_run(prefix, setup)
            close_product(prefix)
            return figures

        figures = repeat(lambda: [value for setup in setups for value in refill(setup)])
    times, memories = figures[0::2], figures[1::2]
    small = f"{FLAG_PNG.stat().st_size / 1024:,.1f} KiB image"
    # What each MiB beyond the carried image costs, run by run; linear means the same at every
    # size. The largest size's figure is the steadiest, and the others are held against it.
    per_mib = [[(t - t0) / (mib - small_mib) for t, t0 in zip(size_times, times[0])]
               for mib, size_times in zip(sizes_mib[1:], times[1:])]
    # The payload lies in the installer's own image, which is resident while it is written
    # out; what the extraction needs besides must stay flat.
    beyond = [[memory - mib * MIB for memory in size_memories]
              for mib, size_memories in zip(sizes_mib, memories)]
    largest = LARGE_PAYLOADS_MIB[-1]
    for mib, size_times, rate, extra, memory in zip(LARGE_PAYLOADS_MIB, times[1:], per_mib,
                                                    beyond[1:], memories[1:]):
        table.add(6, f"Refill with a {mib} MiB image: time ({FROM_LINUX})",
                  spread(size_times, milliseconds), f"{small} {spread(times[0], milliseconds)}",
                  ratios(size_times, times[0]))
        reference = mib != largest
        table.add(6, f"Refill with a {mib} MiB image: time per MiB beyond the {small}",
                  spread(rate, per_mebibyte),
                  f"at {largest} MiB {spread(per_mib[-1], per_mebibyte)}" if reference else "",
                  ratios(rate, per_mib[-1]) if reference else None)
        table.add(6, f"Refill with a {mib} MiB image: peak memory less the image",
                  f"{spread(extra, mebibytes)}, peak {mebibytes(statistics.median(memory))}",
                  f"{small} {spread(beyond[0], mebibytes)}", ratios(extra, beyond[0]))
    # The largest size, from the line through the smaller ones.
    predicted = []
    for run in range(RUNS):
        slope, intercept = straight_line(sizes_mib[:-1], [size[run] for size in times[:-1]])
        predicted.append(intercept + slope * sizes_mib[-1])
    table.add(6, f"Refill with a {sizes_mib[-1]} MiB image: time, against the line through "
                 "the smaller sizes", spread(times[-1], milliseconds),
              f"line {spread(predicted, milliseconds)}", ratios(times[-1], predicted))


def straight_line(xs, ys):
    """Least-squares slope and intercept."""
    mean_x, mean_y = statistics.fmean(xs), statistics.fmean(ys)
    slope = (sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys))
             / sum((x - mean_x) ** 2 for x in xs))
    return slope, mean_y - slope * mean_x


def machine(load_at_start):
    cpu = next((line.split(":", 1)[1].strip()
                for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines()
                if line.startswith("model name")), "unknown")
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return (f"{len(os.sched_getaffinity(0))} cores ({cpu}), {wine}; load average "
            f"{load_at_start:.1f} at the start of the measurements, "
            f"{os.getloadavg()[0]:.1f} at the end")


SECTIONS = {"sizes": sizes, "fresh_installs": fresh_installs, "reinstall_runs": reinstall_runs,
            "at_rest": at_rest, "taskbar_forwarding": taskbar_forwarding, "extraction": extraction}


def main():
    load_at_start = os.getloadavg()[0]
    table = Table()
    # LUMEK_BENCH_ONLY (names of sections, separated by commas) measures only those.
    only = os.environ.get("LUMEK_BENCH_ONLY")
    for name, section in SECTIONS.items():
        if only and name not in only.split(","):
            continue
        print(f"measuring: {name}", flush=True)
        section(table)
    total = time.time() - STARTED
    report = "\n".join([
        "# Benchmark",
        "",
        f"Last run: {datetime.datetime.now().strftime('%Y-%m-%d %H:%M')}, "
        f"on {machine(load_at_start)}.",
        f"Each figure is the median of {RUNS} runs ({INSTALL_PAIRS} for fresh installs, Lumek "
        f"and the peers taking turns), and of {REST_RUNS} windows of "
        f"{REST_SECONDS} s at rest, with the lowest and highest beside it; scripts/bench took "
        f"{total:,.0f} s in all (build included).",
        "",
        f"Install times come in two kinds, {INSIDE} (from the installer's start by a helper "
        f"there) and {FROM_LINUX}: compare each only with figures of its own kind.",
        "",
        "CPU at rest counts the program with every process of its own prefix (wineserver, "
        "services, explorer.exe, the stand-in shell) and its display's X server: what its "
        "calls cost there is its cost.",
        "",
        NOISE_RULE,
        "",
        table.markdown(),
        ""])
    print()
    print(report)
    if not only:
        RESULTS.write_text(report)
    for failure in table.failures:
        print(f"FAILED: {failure}")
    return 1 if table.failures else 0


if __name__ == "__main__":
    sys.exit(main())
