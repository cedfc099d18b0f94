"""The real LumekSetup.exe, each scenario in a fresh prefix: what it installs, registers and
starts, what it leaves alone on later runs, how it fails, and what its executable carries."""
import shutil
import struct
import subprocess
import time
import unittest

import pefile

from winelab import Prefix, pe
from winelab.build import BIN, BIN64, FIXTURES
from winelab.lumek import (FLAG_PNG, INSTALL_DIR, PRODUCT, SETUP_FOLDER, UNINSTALL_KEY,
                           install_dir, place_setup, run_setup, start_setup)
from winelab.orb import taskbar_state

# What lands in the installation folder, and where each file's bytes come from.
PAYLOADS = {
    "Lumek.exe": BIN / "Lumek.exe",
    "StartHook.dll": BIN / "StartHook.dll",
    "KillMe.exe": BIN / "KillMe.exe",
    "Resources/Flag.png": FLAG_PNG,
}

# What LumekWmiProbe.exe prints while the installed product runs.
PROBE_WHILE_THE_PRODUCT_RUNS = ["snapshot=some", "query=ran", "first=process", "path=failed",
                                "count=0", "terminate=false"]

ALLOWED_IMPORTS = {"kernel32.dll", "user32.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll",
                   "ole32.dll", "oleaut32.dll", "msvcrt.dll"}


def version_tables(path):
    return pe.version_tables(pe.load(path))


PUBLISHER = version_tables(BIN / "LumekSetup.exe")["040904B0"]["CompanyName"]


def expected_entry(install_dir):
    return {
        "DisplayIcon": install_dir + "Lumek.exe",
        "DisplayName": "Lumek",
        "UninstallString": '"' + install_dir + 'KillMe.exe"',
        "UninstallPath": install_dir + "KillMe.exe",
        "Publisher": PUBLISHER,
        "InstallLocation": install_dir,
    }


# --- Scenarios ----------------------------------------------------------------------------

class InstallerScenario(unittest.TestCase):
    def setUp(self):
        self.prefix = Prefix()
        self.addCleanup(self.prefix.close)
        self.folder = install_dir(self.prefix)

    def install(self, env=None):
        result = run_setup(self.prefix, env=env)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        return result

    def start_setup(self):
        """Starts the installer from the downloads folder without waiting for it."""
        setup = start_setup(self.prefix)
        self.addCleanup(setup.wait)
        self.addCleanup(setup.kill)
        return setup

    def setup_with_program_files(self, program_files):
        """The command that runs the installer from the downloads folder with %ProgramFiles% set
        to the given folder. Wine sets the variable from its registry in a program started from
        Linux, so cmd sets it; cmd ends with the installer's exit code."""
        return ["cmd", "/c", f"set ProgramFiles={program_files}&& {place_setup(self.prefix)}"]

    def lay_out_installation(self, product):
        """An installation before its registration: the given file in the product's place."""
        (self.folder / "Resources").mkdir(parents=True)
        for name in ("StartHook.dll", "Resources/Flag.png"):
            shutil.copy(PAYLOADS[name], self.folder / name)
        shutil.copy(product, self.folder / "Lumek.exe")

    def close_message(self):
        """The text of the installer's message box, which it then closes."""
        box = self.prefix.run_wine(FIXTURES / "LumekBoxCloser.exe", "Lumek Setup", 60)
        self.assertEqual(box.returncode, 0, "no message box appeared")
        return box.stdout.decode("utf-8")

    def entry(self):
        return {name: self.prefix.reg_query(UNINSTALL_KEY, name)
                for name in expected_entry(INSTALL_DIR)}

    def assertInstalledAsCarried(self, folder, names=PAYLOADS):
        for name in names:
            self.assertEqual((folder / name).read_bytes(), PAYLOADS[name].read_bytes(), name)

    def assertLayout(self, folder, files=("KillMe.exe", "Lumek.exe", "Resources", "StartHook.dll")):
        """Exactly the product's files: nothing half-written or temporary beside them."""
        self.assertEqual(sorted(p.name for p in folder.iterdir()), sorted(files))
        self.assertEqual([p.name for p in (folder / "Resources").iterdir()], ["Flag.png"])

    def assertProductRunning(self):
        self.assertTrue(self.prefix.wait_for(lambda: self.prefix.processes("Lumek.exe")),
                        "the product was not started")

    def stop_product(self):
        self.prefix.kill("Lumek.exe")

    def file_states(self):
        """What a rewrite would change: inode (a replacement is a new file), time and bytes."""
        states = {}
        for name in PAYLOADS:
            stat = (self.folder / name).stat()
            states[name] = (stat.st_ino, stat.st_mtime_ns, (self.folder / name).read_bytes())
        return states


class FreshInstall(InstallerScenario):
    def test_installs_registers_and_starts_then_a_second_run_rewrites_nothing(self):
        self.install()
        self.assertInstalledAsCarried(self.folder)
        self.assertLayout(self.folder)
        self.assertEqual(self.entry(), expected_entry(INSTALL_DIR))
        self.assertProductRunning()
        self.assertEqual([p.lower() for p in self.prefix.processes("Lumek.exe")], [PRODUCT.lower()])

        # Wine's WMI lists the running product but cannot read its path, so the guard of the
        # next run sees no copy and goes on (with the product running from its own file).
        probe = self.prefix.run_wine(FIXTURES / "LumekWmiProbe.exe")
        self.assertEqual(probe.stdout.decode().split(), PROBE_WHILE_THE_PRODUCT_RUNS)

        # A present entry is not written again, stale as it may be.
        before = self.file_states()
        self.prefix.reg_add(UNINSTALL_KEY, "Publisher", "stale")
        self.install()
        self.assertEqual(self.file_states(), before)
        self.assertEqual(self.prefix.reg_query(UNINSTALL_KEY, "Publisher"), "stale")

    def test_without_programfiles_installs_at_the_root_of_the_current_drive(self):
        installer = place_setup(self.prefix)
        script = SETUP_FOLDER + r"\noprogramfiles.cmd"
        self.prefix.unix(script).write_text(
            f"cd /d C:\\\r\nset ProgramFiles=\r\n{installer}\r\nexit /b %errorlevel%\r\n")
        result = self.prefix.run_wine("cmd", "/c", script)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])

        folder = self.prefix.unix(r"C:\Lumek")
        self.assertInstalledAsCarried(folder)
        self.assertLayout(folder)
        self.assertFalse(self.folder.exists())
        self.assertEqual(self.entry(), expected_entry("\\Lumek\\"))
        self.assertProductRunning()


class OutsideTheAnsiCodePage(InstallerScenario):
    PROGRAM_FILES = "C:\\Programme \u2603 \u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b"

    def install_into_program_files(self):
        result = self.prefix.run_wine(*self.setup_with_program_files(self.PROGRAM_FILES))
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])

    def test_installs_into_a_folder_whose_name_lies_outside_the_ansi_code_page(self):
        install_dir = self.PROGRAM_FILES + "\\Lumek\\"
        self.folder = self.prefix.unix(install_dir)
        self.install_into_program_files()
        self.assertInstalledAsCarried(self.folder)
        self.assertLayout(self.folder)
        self.assertProductRunning()
        self.assertEqual([p.lower() for p in self.prefix.processes("Lumek.exe")],
                         [(install_dir + "Lumek.exe").lower()])

        # The next run reads the installed product's version there and finds it up to date.
        self.stop_product()
        before = self.file_states()
        self.install_into_program_files()
        self.assertEqual(self.file_states(), before)
        self.assertProductRunning()


class StartedByTheShell(InstallerScenario):
    # Started by the desktop shell, the product runs with the shell's rights rather than with
    # the installer's administrator rights, which Wine (without user account control) cannot
    # show; what it shows is who started the product.
    def test_the_product_is_started_by_the_desktop_shell_not_by_the_installer(self):
        # The desktop shell of a fresh prefix starts with the first program that asks for the
        # desktop, and serves its window list a while after; on a busy machine that can take
        # tens of seconds.
        probe = FIXTURES / "LumekShellProbe.exe"
        self.assertTrue(self.prefix.wait_for(
            lambda: taskbar_state(self.prefix)["taskbar"] != "none", timeout=60),
            "the desktop shell shows no taskbar")
        self.assertTrue(self.prefix.wait_for(
            lambda: self.prefix.run_wine(probe, "ready").returncode == 0, timeout=60),
            "the desktop shell does not serve its window list: "
            f"{self.prefix.processes('explorer.exe')}")
        self.install()
        self.assertProductRunning()
        parent = self.prefix.run_wine(probe, "parent", "Lumek.exe")
        self.assertEqual(parent.stdout.decode().split(), ["explorer.exe"])


class ExistingInstallation(InstallerScenario):
    def test_missing_files_come_back_and_only_another_version_is_replaced(self):
        self.install()
        self.stop_product()
        (self.folder / "Resources" / "Flag.png").unlink()
        (self.folder / "StartHook.dll").unlink()
        shutil.copy(FIXTURES / "LumekOtherVersion.exe", self.folder / "Lumek.exe")
        self.install()
        self.assertInstalledAsCarried(self.folder)
        self.assertLayout(self.folder)
        self.assertProductRunning()

        self.stop_product()
        shutil.copy(FIXTURES / "LumekSameVersion.exe", self.folder / "Lumek.exe")
        (self.folder / "Resources" / "Flag.png").write_bytes(b"changed")
        self.install()
        self.assertEqual((self.folder / "Lumek.exe").read_bytes(),
                         (FIXTURES / "LumekSameVersion.exe").read_bytes())
        self.assertEqual((self.folder / "Resources" / "Flag.png").read_bytes(), b"changed")

    def test_the_entry_is_written_again_only_when_its_name_is_not_exactly_lumek(self):
        self.install()
        self.prefix.reg_add(UNINSTALL_KEY, "Publisher", "stale")
        (self.folder / "KillMe.exe").unlink()
        self.install()
        self.assertFalse((self.folder / "KillMe.exe").exists())
        self.assertEqual(self.prefix.reg_query(UNINSTALL_KEY, "Publisher"), "stale")

        for data, kind in (("lumek", "REG_SZ"), ("1", "REG_DWORD")):
            with self.subTest(display_name=data, kind=kind):
                self.prefix.reg_add(UNINSTALL_KEY, "DisplayName", data, kind)
                self.prefix.reg_add(UNINSTALL_KEY, "Publisher", "stale")
                (self.folder / "KillMe.exe").unlink(missing_ok=True)
                self.install()
                self.assertEqual(self.entry(), expected_entry(INSTALL_DIR))
                self.assertInstalledAsCarried(self.folder, ["KillMe.exe"])


class HeldTarget(InstallerScenario):
    def hold(self, seconds, blocked_marker=None):
        """Holds Lumek.exe open without sharing, from another process, for a while. With a
        blocked marker, the holder creates that file once it has seen a write beside Lumek.exe
        fail (a temporary file created there and removed again)."""
        ready = self.prefix.unix(r"C:\held.ready")
        ready.unlink(missing_ok=True)
        holder = self.prefix.start_wine(FIXTURES / "LumekFileHolder.exe", PRODUCT, r"C:\held.ready",
                                        seconds, *([blocked_marker] if blocked_marker else []))
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertTrue(self.prefix.wait_for(ready.exists, timeout=30), "the holder did not start")
        return holder

    def test_a_file_held_open_ends_the_run_with_a_message_and_leaves_everything_as_it_was(self):
        # The product is of another version, so the run must replace it.
        self.lay_out_installation(FIXTURES / "LumekOtherVersion.exe")
        self.hold(seconds=600)
        setup = self.start_setup()
        started = time.monotonic()
        message = self.close_message()
        waited = time.monotonic() - started
        self.assertIn(PRODUCT, message)
        self.assertIn("Close the programs that may use it", message)
        self.assertEqual(setup.wait(timeout=30), 1)
        # Four tries, a second apart, before the message.
        self.assertGreaterEqual(waited, 3.0)

        self.assertEqual((self.folder / "Lumek.exe").read_bytes(),
                         (FIXTURES / "LumekOtherVersion.exe").read_bytes())
        self.assertLayout(self.folder, files=("Lumek.exe", "Resources", "StartHook.dll"))
        self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))
        self.assertEqual(self.prefix.processes("Lumek.exe"), [])

    def test_a_file_let_go_while_the_installer_retries_is_written_after_all(self):
        self.lay_out_installation(FIXTURES / "LumekOtherVersion.exe")
        blocked = self.prefix.unix(r"C:\held.blocked")
        holder = self.hold(seconds=600, blocked_marker=r"C:\held.blocked")
        setup = self.start_setup()
        started = time.monotonic()
        self.assertTrue(self.prefix.wait_for(blocked.exists, timeout=60),
                        "the installer was never seen blocked")
        self.assertIsNone(setup.poll(), "the installer ended while the file was held")
        self.assertEqual((self.folder / "Lumek.exe").read_bytes(),
                         (FIXTURES / "LumekOtherVersion.exe").read_bytes())

        holder.kill()
        holder.wait()
        self.assertEqual(setup.wait(timeout=60), 0)
        # The failed try was followed by at least one pause before the write that worked.
        self.assertGreaterEqual(time.monotonic() - started, 1.0)
        self.assertInstalledAsCarried(self.folder)
        self.assertLayout(self.folder)
        self.assertProductRunning()


class FailedUninstallerWrite(InstallerScenario):
    def test_an_uninstaller_that_cannot_be_written_is_not_registered_and_a_later_run_writes_both(self):
        # A folder in the uninstaller's place cannot be replaced by a file.
        (self.folder / "KillMe.exe").mkdir(parents=True)
        setup = self.start_setup()
        self.assertIn(INSTALL_DIR + "KillMe.exe", self.close_message())
        self.assertEqual(setup.wait(timeout=30), 1)
        self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))
        self.assertEqual(self.prefix.processes("Lumek.exe"), [])

        (self.folder / "KillMe.exe").rmdir()
        self.install()
        self.assertInstalledAsCarried(self.folder)
        self.assertLayout(self.folder)
        self.assertEqual(self.entry(), expected_entry(INSTALL_DIR))
        self.assertProductRunning()


class FullDisk(InstallerScenario):
    def small_drive(self, letter, size):
        """A drive of the prefix on a tmpfs of that size (mounting takes root); its Linux path."""
        mountpoint = self.prefix.root / "small-drive"
        mountpoint.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs",
                                  str(mountpoint)], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no small drive can be mounted here: " + mounted.stderr.decode().strip())
        # Lazily: the prefix's processes may still hold it when the test ends.
        self.addCleanup(subprocess.run, ["umount", "-l", str(mountpoint)])
        (self.prefix.path / "dosdevices" / f"{letter.lower()}:").symlink_to(mountpoint)
        return mountpoint

    def test_a_full_disk_is_named_as_the_cause_without_advice_about_other_programs(self):
        # Less than the product's files need.
        drive = self.small_drive("X", "48k")
        setup = self.prefix.start_wine(*self.setup_with_program_files(r"X:\Programs"))
        self.addCleanup(setup.wait)
        self.addCleanup(setup.kill)
        message = self.close_message()
        self.assertIn("X:\\Programs\\Lumek\\", message)
        # Wine's text for ERROR_DISK_FULL.
        self.assertIn("Disk full.", message)
        self.assertNotIn("Close the programs", message)
        self.assertEqual(setup.wait(timeout=30), 1)
        self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))
        self.assertEqual([p.name for p in drive.rglob("*.tmp")], [])


class FailedLaunch(InstallerScenario):
    def test_a_product_that_cannot_be_started_ends_the_run_with_a_message(self):
        # A library of the installer's version: kept as up to date, but it is no program.
        self.lay_out_installation(FIXTURES / "LumekUnstartable.dll")
        setup = self.start_setup()
        self.assertIn(PRODUCT, self.close_message())
        self.assertEqual(setup.wait(timeout=30), 3)
        self.assertInstalledAsCarried(self.folder, ["StartHook.dll", "Resources/Flag.png", "KillMe.exe"])
        self.assertEqual(self.entry(), expected_entry(INSTALL_DIR))


class PlantedLibrary(InstallerScenario):
    # Wine's own user32 imports version.dll (Windows' does not), so under Wine a version.dll
    # beside any program that imports user32 is taken at start, before the program's first
    # line runs. uxtheme.dll stands in for it: Wine loads it by name only once the installer
    # runs, which is the kind of load that the installer's first call confines to the system
    # folder.
    def test_a_system_dll_planted_beside_the_installer_is_not_loaded(self):
        folder = self.prefix.unix(SETUP_FOLDER)
        folder.mkdir(parents=True)
        shutil.copy(FIXTURES / "LumekPlanted.dll", folder / "uxtheme.dll")
        marker = folder / "uxtheme.dll.loaded"
        prefer_planted = {"WINEDLLOVERRIDES": "mscoree,mshtml=;uxtheme=n,b", "WINEDEBUG": "+loaddll"}

        result = self.install(env=prefer_planted)
        self.assertInstalledAsCarried(self.folder)
        self.assertIn(r'Loaded L"C:\\windows\\system32\\uxtheme.dll"', result.stderr.decode())
        self.assertFalse(marker.exists(), "the installer loaded the planted uxtheme.dll")

        # The same folder and overrides do give the planted copy to a careless program.
        shutil.copy(FIXTURES / "LumekDllLoader.exe", folder)
        loader = self.prefix.run_wine(SETUP_FOLDER + r"\LumekDllLoader.exe", "uxtheme.dll",
                                      env=prefer_planted)
        self.assertEqual(loader.returncode, 0)
        self.assertTrue(marker.exists())


class CarriedExecutable(unittest.TestCase):
    """What LumekSetup.exe holds, read from the file itself."""

    def setUp(self):
        self.image = pe.load(BIN / "LumekSetup.exe")
        self.assertEqual(pe.bits(self.image), 32)
        self.resources = pe.resources(self.image)

    def test_imports_only_dlls_that_windows_takes_from_the_system_folder(self):
        imports = set(pe.imports(self.image))
        self.assertTrue(imports)
        self.assertLessEqual(imports, ALLOWED_IMPORTS)

    def test_carries_the_payloads_under_their_types_and_names_and_no_manifest(self):
        for (kind, name, language), source in {
                ("BUILD", "LUMEK.EXE", 2057): BIN / "Lumek.exe",
                ("LIBRARY", "STARTHOOK.DLL", 2057): BIN / "StartHook.dll",
                ("RESOURCES", "FLAG.PNG", 2057): FLAG_PNG,
                ("BIN", "KILLME.EXE", 2057): BIN / "KillMe.exe",
                ("BUILD64", "LUMEK.EXE", 2057): BIN64 / "Lumek.exe",
                ("LIBRARY64", "STARTHOOK.DLL", 2057): BIN64 / "StartHook.dll"}.items():
            self.assertEqual(self.resources.get((kind, name, language)), source.read_bytes(), name)
        self.assertNotIn(24, {kind for kind, _, _ in self.resources})

    def test_each_build_of_the_product_is_for_the_machine_the_installer_takes_it_for(self):
        # An installed product or hook library of another machine is replaced.
        machines = {"BUILD": "I386", "LIBRARY": "I386", "BUILD64": "AMD64", "LIBRARY64": "AMD64"}
        for (kind, name, _), data in self.resources.items():
            if kind in machines:
                header = pefile.PE(data=data, fast_load=True).FILE_HEADER
                self.assertEqual(pefile.MACHINE_TYPE[header.Machine],
                                 "IMAGE_FILE_MACHINE_" + machines[kind], (kind, name))

    def test_carries_one_icon_group_of_nine_images(self):
        groups = [data for (kind, _, _), data in self.resources.items() if kind == 14]
        self.assertEqual(len(groups), 1)
        count = struct.unpack_from("<4xH", groups[0])[0]
        images = {struct.unpack_from("<B5xH", groups[0], 6 + 14 * i) for i in range(count)}
        self.assertEqual(images, {(size, bits) for size in (48, 32, 16) for bits in (4, 8, 32)})

    def test_loads_on_windows_7_without_its_update_for_safe_library_loading(self):
        # SetDefaultDllDirectories came with KB2533623: a static import of it would keep the
        # installer from starting where that update is missing.
        functions = pe.imported_functions(self.image)
        self.assertIn("SetDllDirectoryW", functions)
        self.assertNotIn("SetDefaultDllDirectories", functions)

    def test_version_is_english_and_the_same_as_the_carried_products(self):
        self.assertEqual([language for kind, _, language in self.resources if kind == 16], [1033])
        own = pe.version_tables(self.image)["040904B0"]
        self.assertEqual(own["FileVersion"], "1.00.1025")
        self.assertTrue(own["CompanyName"])
        # The update compares the installed product with the installer's own version.
        for build in (BIN, BIN64):
            tables = version_tables(build / "Lumek.exe").values()
            self.assertEqual([table["FileVersion"] for table in tables], [own["FileVersion"]],
                             build)


if __name__ == "__main__":
    unittest.main()
