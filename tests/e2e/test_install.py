"""The real LumekSetup.exe, each scenario in a fresh prefix: what it installs, registers and
starts, what it leaves alone on later runs, how it fails, and what its executable carries."""
import shutil
import struct
import subprocess
import unittest

import pefile

from winelab import Prefix, pe
from winelab.build import BIN, BIN64, FIXTURES
from winelab.lumek import (FLAG_PNG, INSTALL_DIR, PRODUCT, SETUP_FOLDER, UNINSTALL_KEY,
                           install_dir, place_setup, run_setup, start_setup)
from winelab.standin import taskbar_state

# What lands in the installation folder, and where each file's bytes come from.
PAYLOADS = {
    "Lumek.exe": BIN / "Lumek.exe",
    "StartHook.dll": BIN / "StartHook.dll",
    "KillMe.exe": BIN / "KillMe.exe",
    "Resources/Flag.png": FLAG_PNG,
}

# Where Windows keeps the program-files folder that it gives a 32-bit program on 32-bit Windows.
CURRENT_VERSION = r"HKLM\Software\Microsoft\Windows\CurrentVersion"


def running_copies_seen(prefix):
    """What the installer's and the uninstaller's search for running copies of the product
    shows: the path of each, then their count."""
    probe = prefix.run_wine(FIXTURES / "LumekProcessProbe.exe")
    return probe.stdout.decode("utf-8", "replace").splitlines()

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

    def setup_with_variable(self, program_files):
        """The command that runs the installer from the downloads folder with %ProgramFiles% set
        to the given folder by its caller. Wine sets the variable from its registry in a program
        started from Linux, so cmd sets it; cmd ends with the installer's exit code."""
        return ["cmd", "/c", f"set ProgramFiles={program_files}&& {place_setup(self.prefix)}"]

    def use_program_files(self, folder):
        """Makes the folder the system's program-files folder, as an administrator can (Wine
        gives it only while it exists)."""
        self.prefix.reg_add(CURRENT_VERSION, "ProgramFilesDir", folder)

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

        # The guard of the next run sees the running product, which is the carried one: that
        # run ends at once and leaves it running.
        self.assertEqual(running_copies_seen(self.prefix), ["path=" + PRODUCT, "count=1"])
        running = self.prefix.process_ids("Lumek.exe")
        before = self.file_states()
        self.install()
        self.assertEqual(self.file_states(), before)
        self.assertEqual(self.prefix.process_ids("Lumek.exe"), running)

        # Without it, a run finds everything in place: it writes nothing, and a present entry is
        # not written again, stale as it may be.
        self.stop_product()
        self.prefix.reg_add(UNINSTALL_KEY, "Publisher", "stale")
        self.install()
        self.assertEqual(self.file_states(), before)
        self.assertEqual(self.prefix.reg_query(UNINSTALL_KEY, "Publisher"), "stale")
        self.assertProductRunning()

    def assertInstalledIntoTheProgramFilesFolderOnly(self, result, elsewhere):
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertInstalledAsCarried(self.folder)
        self.assertLayout(self.folder)
        self.assertFalse(self.prefix.unix(elsewhere).exists())
        self.assertEqual(self.entry(), expected_entry(INSTALL_DIR))
        self.assertProductRunning()
        self.assertEqual([p.lower() for p in self.prefix.processes("Lumek.exe")],
                         [PRODUCT.lower()])

    def test_without_programfiles_installs_into_the_program_files_folder(self):
        # Not at the root of the current drive, where every user may write.
        installer = place_setup(self.prefix)
        script = SETUP_FOLDER + r"\noprogramfiles.cmd"
        self.prefix.unix(script).write_text(
            f"cd /d C:\\\r\nset ProgramFiles=\r\n{installer}\r\nexit /b %errorlevel%\r\n")
        result = self.prefix.run_wine("cmd", "/c", script)
        self.assertInstalledIntoTheProgramFilesFolderOnly(result, r"C:\Lumek")

    def test_a_program_files_variable_of_the_caller_is_not_followed(self):
        # A folder that every user can write: an uninstaller registered there would be run by an
        # administrator later.
        result = self.prefix.run_wine(*self.setup_with_variable(r"C:\users\Public\pf"))
        self.assertInstalledIntoTheProgramFilesFolderOnly(result, r"C:\users\Public\pf")


class InstallationPlace(InstallerScenario):
    def test_without_a_program_files_folder_the_run_ends_with_a_message(self):
        missing = r"C:\No Such Folder"
        self.use_program_files(missing)
        setup = self.start_setup()
        self.assertIn("could not find the folder for programs", self.close_message())
        self.assertEqual(setup.wait(timeout=30), 4)
        for folder in (self.folder, self.prefix.unix(missing)):
            self.assertFalse(folder.exists(), folder)
        self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))
        self.assertEqual(self.prefix.processes("Lumek.exe"), [])

    def test_a_path_through_a_link_is_refused_and_nothing_is_written(self):
        # Under Wine a symbolic link of the file system is a reparse point, as a junction or a
        # symbolic link is on Windows.
        elsewhere = self.prefix.unix(r"C:\users\Public\elsewhere")
        elsewhere.mkdir(parents=True)
        for link, windows_path, left in (
                (self.folder, INSTALL_DIR.rstrip("\\"), None),
                (self.folder / "Resources", INSTALL_DIR + "Resources", ["Resources"])):
            with self.subTest(link=windows_path):
                link.parent.mkdir(parents=True, exist_ok=True)
                link.symlink_to(elsewhere, target_is_directory=True)
                setup = self.start_setup()
                message = self.close_message()
                self.assertIn("through a link", message)
                self.assertTrue(message.rstrip().endswith("\n" + windows_path), message)
                self.assertEqual(setup.wait(timeout=30), 1)
                self.assertEqual(list(elsewhere.iterdir()), [])
                if left:
                    self.assertEqual([p.name for p in self.folder.iterdir()], left)
                self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))
                self.assertEqual(self.prefix.processes("Lumek.exe"), [])
                link.unlink()


class OutsideTheAnsiCodePage(InstallerScenario):
    PROGRAM_FILES = "C:\\Programme \u2603 \u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b"

    def test_installs_into_a_folder_whose_name_lies_outside_the_ansi_code_page(self):
        install_dir = self.PROGRAM_FILES + "\\Lumek\\"
        self.prefix.unix(self.PROGRAM_FILES).mkdir()
        self.use_program_files(self.PROGRAM_FILES)
        self.folder = self.prefix.unix(install_dir)
        self.install()
        self.assertInstalledAsCarried(self.folder)
        self.assertLayout(self.folder)
        self.assertProductRunning()
        self.assertEqual([p.lower() for p in self.prefix.processes("Lumek.exe")],
                         [(install_dir + "Lumek.exe").lower()])

        # The next run reads the installed product's version there and finds it up to date.
        self.stop_product()
        before = self.file_states()
        self.install()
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

    def test_the_hook_library_is_replaced_with_the_product_and_only_then(self):
        self.install()
        # Another library of the same machine in the hook library's place, as an older version
        # of Lumek left it.
        older = self.prefix.unix(r"C:\windows\system32\msimg32.dll").read_bytes()
        # the product found in place, whether the library is the carried one afterwards
        for product, replaced in (("LumekSameVersion.exe", False), ("LumekOtherVersion.exe", True)):
            with self.subTest(product=product):
                self.stop_product()
                shutil.copy(FIXTURES / product, self.folder / "Lumek.exe")
                # A new file, as a replacement makes one: the shell may still have the old
                # one loaded, and its code must not change beneath it.
                (self.folder / "StartHook.dll").unlink()
                (self.folder / "StartHook.dll").write_bytes(older)
                self.install()
                library = (self.folder / "StartHook.dll").read_bytes()
                self.assertEqual(library == PAYLOADS["StartHook.dll"].read_bytes(), replaced)

    def test_an_update_keeps_the_carried_hook_library_that_the_shell_still_holds(self):
        shell_holds_library = lambda: self.prefix.maps("explorer.exe", "StartHook.dll")
        self.install()
        self.assertTrue(self.prefix.wait_for(shell_holds_library, timeout=60),
                        "the product did not take over the shell's taskbar")
        # Wine's shell keeps a hook library whose caller was killed; Windows' keeps one while
        # another program's subclass of the taskbar rests on it. Either way it cannot be
        # replaced, and need not be when it is the carried one.
        self.stop_product()
        self.assertTrue(shell_holds_library())
        shutil.copy(FIXTURES / "LumekOtherVersion.exe", self.folder / "Lumek.exe")
        self.install()
        self.assertInstalledAsCarried(self.folder)
        self.assertLayout(self.folder)
        self.assertProductRunning()

    def test_the_entry_is_written_again_only_when_its_name_is_not_exactly_lumek(self):
        self.install()
        # A running product of the carried version would end each later run at its guard.
        self.stop_product()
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
                self.stop_product()
                self.install()
                self.assertEqual(self.entry(), expected_entry(INSTALL_DIR))
                self.assertInstalledAsCarried(self.folder, ["KillMe.exe"])


class RunningCopies(InstallerScenario):
    MARKERS = r"C:\users\Public\markers"

    def start_copy(self, mode):
        """Starts tests/instances' stand-in for a running product in the product's place, in a
        mode (closes, ignores, refuses); returns its process once its window is up."""
        ready = self.prefix.unix(self.MARKERS) / "ready"
        ready.parent.mkdir(parents=True, exist_ok=True)
        ready.unlink(missing_ok=True)
        shutil.copy(FIXTURES / "LumekRunningCopy.exe", self.folder / "Lumek.exe")
        copy = self.prefix.start_wine(PRODUCT, mode, self.MARKERS)
        self.addCleanup(copy.wait)
        self.addCleanup(self.prefix.kill, "Lumek.exe")
        self.assertTrue(self.prefix.wait_for(ready.exists, timeout=30), "the copy did not start")
        return copy

    def test_the_guard_asks_a_running_copy_to_close_and_terminates_only_one_that_does_not(self):
        self.install()
        # The stand-in has no version: the carried product replaces it.
        for mode, exit_code in (("closes", 0), ("ignores", 1)):
            with self.subTest(mode=mode):
                self.stop_product()
                copy = self.start_copy(mode)
                self.install()
                self.assertEqual(copy.wait(timeout=30), exit_code)
                self.assertInstalledAsCarried(self.folder)
                self.assertProductRunning()

    def test_a_copy_that_refuses_to_close_ends_the_run_with_a_message(self):
        self.install()
        self.stop_product()
        self.prefix.reg_delete(UNINSTALL_KEY)
        copy = self.start_copy("refuses")
        setup = self.start_setup()
        self.assertIn("could not be closed", self.close_message())
        self.assertEqual(setup.wait(timeout=60), 2)
        self.assertIsNone(copy.poll())
        self.assertEqual((self.folder / "Lumek.exe").read_bytes(),
                         (FIXTURES / "LumekRunningCopy.exe").read_bytes())
        self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))


class HeldTarget(InstallerScenario):
    TRIES_LOG = r"C:\held.tries"

    def hold(self, seconds):
        """Holds Lumek.exe open without sharing, from another process, for a while. The holder
        logs each write beside Lumek.exe that it sees fail (a temporary file created there and
        removed again) as a line of TRIES_LOG, which exists from the first."""
        ready = self.prefix.unix(r"C:\held.ready")
        ready.unlink(missing_ok=True)
        holder = self.prefix.start_wine(FIXTURES / "LumekFileHolder.exe", PRODUCT, r"C:\held.ready",
                                        seconds, self.TRIES_LOG)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertTrue(self.prefix.wait_for(ready.exists, timeout=30), "the holder did not start")
        return holder

    def failed_tries(self):
        """The writes that the holder has seen fail, once it has seen all there were: a file of
        the test's own, created beside Lumek.exe and removed again, is logged after them."""
        log = self.prefix.unix(self.TRIES_LOG)
        sentinel = self.folder / "sentinel"
        sentinel.touch()
        sentinel.unlink()
        self.assertTrue(self.prefix.wait_for(
            lambda: log.exists() and sentinel.name in log.read_text().splitlines(), timeout=30),
            "the holder did not see the test's own file")
        return log.read_text().splitlines()[:-1]

    def watch_for_message(self):
        """Starts closing a message box of the installer's, as a user would, should one
        appear; the closer ends only then."""
        closer = self.prefix.start_wine(FIXTURES / "LumekBoxCloser.exe", "Lumek Setup", 600)
        self.addCleanup(closer.wait)
        self.addCleanup(closer.kill)
        return closer

    def test_a_file_held_open_ends_the_run_with_a_message_and_leaves_everything_as_it_was(self):
        # The product is of another version, so the run must replace it.
        self.lay_out_installation(FIXTURES / "LumekOtherVersion.exe")
        self.hold(seconds=600)
        setup = self.start_setup()
        message = self.close_message()
        self.assertIn(PRODUCT, message)
        self.assertIn("Close the programs that may use it", message)
        self.assertEqual(setup.wait(timeout=30), 1)
        # Four tries before the message, each with a temporary file of its own.
        tries = self.failed_tries()
        self.assertEqual(len(tries), 4, tries)
        self.assertEqual(len(set(tries)), 4, tries)

        self.assertEqual((self.folder / "Lumek.exe").read_bytes(),
                         (FIXTURES / "LumekOtherVersion.exe").read_bytes())
        self.assertLayout(self.folder, files=("Lumek.exe", "Resources", "StartHook.dll"))
        self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))
        self.assertEqual(self.prefix.processes("Lumek.exe"), [])

    def test_a_file_let_go_while_the_installer_retries_is_written_after_all(self):
        self.lay_out_installation(FIXTURES / "LumekOtherVersion.exe")
        holder = self.hold(seconds=600)
        closer = self.watch_for_message()
        setup = self.start_setup()
        self.assertTrue(self.prefix.wait_for(self.prefix.unix(self.TRIES_LOG).exists, timeout=60),
                        "the installer was never seen blocked")
        self.assertIsNone(setup.poll(), "the installer ended while the file was held")
        self.assertEqual((self.folder / "Lumek.exe").read_bytes(),
                         (FIXTURES / "LumekOtherVersion.exe").read_bytes())

        holder.kill()
        holder.wait()
        exit_code = setup.wait(timeout=60)
        # The failed try was not reported: the installer tried again without a word. A closer
        # that found a message box would have ended by now.
        self.assertIsNone(closer.poll(), "a message box appeared")
        self.assertEqual(exit_code, 0)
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
        (drive / "Programs").mkdir()
        self.use_program_files(r"X:\Programs")
        setup = self.start_setup()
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
    # opens its first window, which is the kind of load that the installer's first call confines
    # to the system folder. A run that goes well opens none, so the run here shows its message
    # about an uninstaller that cannot be written (a folder stands in its place).
    def test_a_system_dll_planted_beside_the_installer_is_not_loaded(self):
        folder = self.prefix.unix(SETUP_FOLDER)
        folder.mkdir(parents=True)
        shutil.copy(FIXTURES / "LumekPlanted.dll", folder / "uxtheme.dll")
        marker = folder / "uxtheme.dll.loaded"
        prefer_planted = {"WINEDLLOVERRIDES": "mscoree,mshtml=;uxtheme=n,b", "WINEDEBUG": "+loaddll"}

        (self.folder / "KillMe.exe").mkdir(parents=True)
        closer = self.prefix.start_wine(FIXTURES / "LumekBoxCloser.exe", "Lumek Setup", 60)
        self.addCleanup(closer.wait)
        self.addCleanup(closer.kill)
        result = self.prefix.run_wine(place_setup(self.prefix), env=prefer_planted)
        self.assertEqual(result.returncode, 1, result.stderr[-2000:])
        self.assertEqual(closer.wait(timeout=60), 0, "no message box appeared")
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
