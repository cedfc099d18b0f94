"""The benchmark's body; scripts/bench builds everything and prepares the template prefix first.

Measures the shipped binaries against their size caps, the installer against an NSIS peer,
the update and refill runs, the product at rest against a minimal one-window program, the
cost of the taskbar forwarding and the extraction of large payloads. Every figure is the
median of LUMEK_BENCH_RUNS runs (5 by default), and every comparison is measured side by side
in the same run. Prints one table and keeps it, with the date and the machine, in
bench/results.md.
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
from winelab.build import BIN, BUILD_DIR, ROOT
from winelab.lumek import FLAG_PNG, SETUP_FOLDER, UNINSTALL_KEY, install_dir

BENCH = BUILD_DIR / "bench"
RUNS = int(os.environ.get("LUMEK_BENCH_RUNS", "5"))
STARTED = float(os.environ.get("LUMEK_BENCH_STARTED", time.time()))
RESULTS = ROOT / "bench" / "results.md"

CAPS = [("Lumek.exe", 69_632), ("StartHook.dll", 7_221), ("KillMe.exe", 24_576),
        ("LumekSetup.exe", 160 * 1024)]
LARGE_PAYLOADS_MIB = [int(size) for size in (BENCH / "large-payloads.txt").read_text().split()]
REST_SECONDS = 60
TASKBAR_MESSAGES = 5000
INSTALLED_FLAG = "Resources/Flag.png"
UNINSTALL_VALUES = ["DisplayIcon", "DisplayName", "UninstallString", "UninstallPath", "Publisher",
                    "InstallLocation"]
MIB = 1024 * 1024


class Table:
    """The rows of the one table: what was measured, Lumek's figure, what it is held against."""

    HEADER = ["#", "Figure", "Lumek", "Against", "Ratio", "Difference"]

    def __init__(self):
        self.rows = []
        self.failures = []

    def add(self, item, figure, lumek, against="", ratio=None, difference=""):
        if isinstance(ratio, float):
            ratio = f"{ratio:.2f}"
        self.rows.append([str(item), figure, lumek, against, ratio or "", difference])

    def markdown(self):
        lines = [self.HEADER, ["---"] * len(self.HEADER)] + self.rows
        widths = [max(len(line[column]) for line in lines) for column in range(len(self.HEADER))]
        return "\n".join("| " + " | ".join(cell.ljust(width) for cell, width in zip(line, widths))
                         + " |" for line in lines)


def milliseconds(seconds):
    return f"{seconds * 1000:,.0f} ms"


def microseconds(seconds):
    return f"{seconds * 1e6:,.1f} µs"


def mebibytes(size):
    return f"{size / MIB:,.1f} MiB"


def signed(text_of, difference):
    return ("+" if difference >= 0 else "-") + text_of(abs(difference))


def median_of(measure):
    """Runs measure RUNS times; the median of each figure of the tuples it returns."""
    results = [measure() for _ in range(RUNS)]
    return tuple(statistics.median(figures) for figures in zip(*results))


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
    for name, cap in CAPS:
        size = (BIN / name).stat().st_size
        table.add(1, f"Size of {name}", f"{size:,} B", f"cap {cap:,} B", size / cap,
                  f"{cap - size:,} B to spare" if size <= cap else "OVER THE CAP")
        if size > cap:
            table.failures.append(f"{name} is {size:,} bytes, over its cap of {cap:,}")
        needed = runtime_dlls(BIN / name)
        if needed:
            table.failures.append(f"{name} needs {', '.join(needed)}")
    peer = (BENCH / "LumekPeerSetup.exe").stat().st_size
    setup = (BIN / "LumekSetup.exe").stat().st_size
    table.add(1, "Size of the installer", f"{setup:,} B", f"NSIS peer {peer:,} B", setup / peer,
              signed(lambda size: f"{size:,} B", setup - peer))


# 2. Fresh install, from the installer's start to the orb on screen, against the NSIS peer.
def fresh_install(installer):
    width, height = orb_size()
    with Prefix() as prefix:
        path = copy_into(prefix, installer, SETUP_FOLDER)
        ended, shown = wine_figures(prefix, BENCH / "OrbWatch.exe", "launch", path, width, height)
        return ended, shown, installation(prefix)


def fresh_installs(table):
    lumek, peer = [], []
    for _ in range(RUNS):
        lumek.append(fresh_install(BIN / "LumekSetup.exe"))
        peer.append(fresh_install(BENCH / "LumekPeerSetup.exe"))
    if lumek[0][2] != peer[0][2]:
        raise RuntimeError(f"the peer does not do the same job:\n{lumek[0][2]}\n{peer[0][2]}")
    for index, figure in ((1, "Fresh install, start to orb on screen"),
                          (0, "Fresh install, start to installer's end")):
        ours = statistics.median(run[index] for run in lumek)
        theirs = statistics.median(run[index] for run in peer)
        table.add(2, figure, milliseconds(ours), f"NSIS peer {milliseconds(theirs)}", ours / theirs,
                  signed(milliseconds, ours - theirs))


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

        fresh_time, update_time, refill_time = median_of(lambda: (fresh(), run(), refill()))
    table.add(3, "Update run, nothing to write", milliseconds(update_time),
              f"fresh install {milliseconds(fresh_time)}", update_time / fresh_time,
              signed(milliseconds, update_time - fresh_time))
    table.add(3, "Refill run, Flag.png missing", milliseconds(refill_time),
              f"fresh install {milliseconds(fresh_time)}", refill_time / fresh_time,
              signed(milliseconds, refill_time - fresh_time))


# 4. The product at rest against a minimal one-window program, side by side in one prefix;
# the runs share the same minute, each in its own prefix.
def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_bytes(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) * 1024
    raise RuntimeError(f"no VmRSS for {pid}")


def start_at_rest(prefix):
    """Installs and starts the product, starts the minimal program; their Linux process ids."""
    width, height = orb_size()
    setup = copy_into(prefix, BIN / "LumekSetup.exe", SETUP_FOLDER)
    wine_figures(prefix, BENCH / "OrbWatch.exe", "launch", setup, width, height)
    prefix.start_wine(copy_into(prefix, BENCH / "MinimalWindow.exe", r"C:\bench"))
    if not prefix.wait_for(lambda: prefix.process_ids("MinimalWindow.exe"), timeout=30):
        raise RuntimeError("the minimal program did not start")
    return prefix.process_ids("Lumek.exe")[0], prefix.process_ids("MinimalWindow.exe")[0]


def at_rest(table):
    prefixes = []
    try:
        for _ in range(RUNS):
            prefixes.append(Prefix())
        pairs = [start_at_rest(prefix) for prefix in prefixes]
        # Past the start-up of both programs and of the Wine desktop's own work.
        time.sleep(3)
        before = [[cpu_seconds(pid) for pid in pair] for pair in pairs]
        time.sleep(REST_SECONDS)
        cpu = [[cpu_seconds(pid) - start for pid, start in zip(pair, starts)]
               for pair, starts in zip(pairs, before)]
        memory = [[resident_bytes(pid) for pid in pair] for pair in pairs]
    finally:
        for prefix in prefixes:
            prefix.close()
    product_cpu, minimal_cpu = (statistics.median(run[i] for run in cpu) for i in (0, 1))
    product_memory, minimal_memory = (statistics.median(run[i] for run in memory) for i in (0, 1))
    # The kernel counts CPU time in clock ticks: a figure under one tick reads as 0.
    tick = 1 / os.sysconf("SC_CLK_TCK")
    if minimal_cpu:
        minimal_text, ratio = milliseconds(minimal_cpu), product_cpu / minimal_cpu
    else:
        minimal_text, ratio = f"< {milliseconds(tick)}", f"> {product_cpu / tick:.1f}"
    table.add(4, f"CPU time at rest over {REST_SECONDS} s", milliseconds(product_cpu),
              f"minimal window {minimal_text}", ratio,
              signed(milliseconds, product_cpu - minimal_cpu))
    table.add(4, "Resident memory at rest", mebibytes(product_memory),
              f"minimal window {mebibytes(minimal_memory)}", product_memory / minimal_memory,
              signed(mebibytes, product_memory - minimal_memory))


# 5. What the synchronous forwarding adds to each taskbar message.
def taskbar_forwarding(table):
    with Prefix() as prefix:
        folder = r"C:\bench\Lumek"
        product = copy_into(prefix, BIN / "Lumek.exe", folder)
        copy_into(prefix, BIN / "StartHook.dll", folder)
        copy_into(prefix, FLAG_PNG, folder + r"\Resources")
        rounds = median_of(lambda: wine_figures(
            prefix, BENCH / "TaskbarStandIn.exe", TASKBAR_MESSAGES, product))
    plain, forwarded, to_other_process = (total / TASKBAR_MESSAGES for total in rounds)
    table.add(5, "Taskbar message, forwarded to the product", microseconds(forwarded),
              f"not subclassed {microseconds(plain)}", forwarded / plain,
              signed(microseconds, forwarded - plain))
    table.add(5, "What the forwarding adds to each message", microseconds(forwarded - plain),
              f"one message to another process {microseconds(to_other_process)}",
              (forwarded - plain) / to_other_process)


# 6. Extraction of large payloads: a refill run that writes only the image, grown to each
# size, side by side with the carried image.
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

        figures = median_of(lambda: [value for setup in setups for value in refill(setup)])
    times, memories = figures[0::2], figures[1::2]
    # The payload lies in the installer's own image, which is resident while it is written
    # out; what the extraction needs besides must stay flat.
    beyond = [memory - mib * MIB for mib, memory in zip(sizes_mib, memories)]
    slope, intercept = straight_line(sizes_mib, times)
    small = f"{FLAG_PNG.stat().st_size / 1024:,.1f} KiB image"
    for mib, elapsed, memory, extra in list(zip(sizes_mib, times, memories, beyond))[1:]:
        fitted = intercept + slope * mib
        table.add(6, f"Refill with a {mib} MiB image: time", milliseconds(elapsed),
                  f"straight line {milliseconds(fitted)}", elapsed / fitted,
                  signed(milliseconds, elapsed - fitted))
        table.add(6, f"Refill with a {mib} MiB image: peak memory less the image",
                  f"{mebibytes(extra)} (peak {mebibytes(memory)})",
                  f"{small} {mebibytes(beyond[0])}", extra / beyond[0],
                  signed(mebibytes, extra - beyond[0]))
    table.add(6, "Extraction rate (slope of the line)", f"{1 / slope:,.0f} MiB/s",
              f"line at 0 MiB {milliseconds(intercept)}", None,
              f"{small}: {milliseconds(times[0])}")


def straight_line(xs, ys):
    """Least-squares slope and intercept."""
    mean_x, mean_y = statistics.fmean(xs), statistics.fmean(ys)
    slope = (sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys))
             / sum((x - mean_x) ** 2 for x in xs))
    return slope, mean_y - slope * mean_x


def machine():
    cpu = next((line.split(":", 1)[1].strip()
                for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines()
                if line.startswith("model name")), "unknown")
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return f"{len(os.sched_getaffinity(0))} cores ({cpu}), {wine}"


def main():
    table = Table()
    for section in (sizes, fresh_installs, reinstall_runs, at_rest, taskbar_forwarding,
                    extraction):
        print(f"measuring: {section.__name__}", flush=True)
        section(table)
    total = time.time() - STARTED
    report = "\n".join([
        "# Benchmark",
        "",
        f"Last run: {datetime.datetime.now().strftime('%Y-%m-%d %H:%M')}, on {machine()}.",
        f"Each figure is the median of {RUNS} runs; scripts/bench took {total:,.0f} s in all "
        "(build included).",
        "",
        table.markdown(),
        ""])
    print()
    print(report)
    RESULTS.write_text(report)
    for failure in table.failures:
        print(f"FAILED: {failure}")
    return 1 if table.failures else 0


if __name__ == "__main__":
    sys.exit(main())
