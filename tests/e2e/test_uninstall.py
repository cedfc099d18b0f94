"""KillMe.exe against real installations: what it removes, what it leaves, and that the
installer lays out a complete installation again afterwards.

Under Wine the uninstaller cannot see running copies of the product (Wine's WMI has no
ExecutablePath), so scenarios that need the files free end the product first, as a user
would; one scenario keeps it running to show that files in use go at the next restart.

The desktops here have no taskbar of their own: once the product has hooked a taskbar, Wine
keeps the hook library loaded in the taskbar's process until that process ends, and its file
with it, which would make the files left behind a matter of timing in these.
"""
import shutil
import subprocess
import unittest

from winelab import Prefix
from winelab.build import BIN
from winelab.lumek import (INSTALL_DIR, QUOTED_PRODUCT, RUN_KEY, UNINSTALL_KEY, install_dir,
                           run_setup)

KILLME = INSTALL_DIR + "KillMe.exe"
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"


def layout(folder):
    """Every file and folder below `folder`, with the bytes and times of the files."""
    return {str(path.relative_to(folder)): (path.read_bytes(), path.stat().st_mtime_ns)
            if path.is_file() else "<dir>" for path in sorted(folder.rglob("*"))}


class Uninstall(unittest.TestCase):
    def setUp(self):
        self.prefix = Prefix(shell_taskbar=False)
        self.addCleanup(self.prefix.close)
        self.assertEqual(run_setup(self.prefix).returncode, 0)
        self.assertTrue(self.prefix.wait_for(lambda: self.prefix.processes("Lumek.exe")))

    def uninstall(self, killme=KILLME):
        result = self.prefix.run_wine(killme)
        self.assertEqual(result.returncode, 0)

    def registry_state(self):
        return (self.prefix.reg_query(RUN_KEY, "Lumek"),
                self.prefix.reg_key_exists(UNINSTALL_KEY))

    def pending_deletions(self):
        """The paths that Windows is to delete when it next starts."""
        pending = self.prefix.reg_query(SESSION_MANAGER, "PendingFileRenameOperations")
        # Pairs of a path and its new name, empty for a deletion; "\??\" leads each path.
        entries = (pending or "").split("\\0")
        return [path.removeprefix("\\??\\") for path, new_name in zip(entries[::2], entries[1::2])
                if path and not new_name]

    def restart(self):
        """Ends every program of the prefix and starts it again, as Windows does on a restart."""
        subprocess.run(["wineserver", "-k"], env=self.prefix.env)
        subprocess.run(["wineserver", "-w"], env=self.prefix.env)
        self.assertEqual(self.prefix.run_wine("wineboot", "-r").returncode, 0)

    def test_removes_the_product_and_its_traces_then_a_second_run_changes_nothing(self):
        self.prefix.kill("Lumek.exe")
        self.prefix.reg_add(RUN_KEY, "Lumek", QUOTED_PRODUCT)
        self.uninstall()
        folder = install_dir(self.prefix)
        self.assertEqual(sorted(layout(folder)), ["KillMe.exe"])
        self.assertEqual(self.registry_state(), (None, False))

        before = layout(folder)
        self.uninstall()
        self.assertEqual(layout(folder), before)
        self.assertEqual(self.registry_state(), (None, False))

    def test_files_in_use_go_at_the_next_restart_and_every_other_step_still_runs(self):
        # The running product holds its executable, and with it the rest of what it loaded.
        self.prefix.reg_add(RUN_KEY, "Lumek", QUOTED_PRODUCT)
        self.uninstall()
        folder = install_dir(self.prefix)
        remaining = layout(folder)
        self.assertIn("Lumek.exe", remaining)
        self.assertIn("KillMe.exe", remaining)
        self.assertEqual(self.registry_state(), (None, False))
        # Everything left but the uninstaller itself, and nothing else, goes at the restart.
        left = {INSTALL_DIR + name.replace("/", "\\") for name in remaining if name != "KillMe.exe"}
        self.assertEqual(set(self.pending_deletions()), left)

        self.restart()
        self.assertEqual(sorted(layout(folder)), ["KillMe.exe"])
        self.assertEqual(self.pending_deletions(), [])

    def test_a_copy_in_another_folder_removes_that_folders_files_only(self):
        self.prefix.kill("Lumek.exe")
        folder = install_dir(self.prefix)
        other = self.prefix.unix(r"C:\Other")
        shutil.copytree(folder, other)
        installed = layout(folder)

        self.uninstall(r"C:\Other\KillMe.exe")
        self.assertEqual(sorted(layout(other)), ["KillMe.exe"])
        self.assertEqual(layout(folder), installed)

    def test_a_copy_in_a_folder_named_outside_the_ansi_code_page_removes_its_files_only(self):
        self.prefix.kill("Lumek.exe")
        installed = install_dir(self.prefix)
        folder = r"C:\Apps\Lu☃k"
        shutil.copytree(installed, self.prefix.unix(folder))
        # The folder's name in the ANSI code page, "Lu?k", is a pattern that this one matches.
        lookalike = self.prefix.unix(r"C:\Apps\Luxk")
        shutil.copytree(installed, lookalike)
        others = layout(lookalike), layout(installed)

        self.uninstall(folder + r"\KillMe.exe")
        self.assertEqual(sorted(layout(self.prefix.unix(folder))), ["KillMe.exe"])
        self.assertEqual((layout(lookalike), layout(installed)), others)

    def test_installing_again_after_an_uninstall_gives_a_complete_installation(self):
        self.prefix.kill("Lumek.exe")
        self.uninstall()
        self.assertEqual(run_setup(self.prefix).returncode, 0)
        folder = install_dir(self.prefix)
        for name in ("Lumek.exe", "StartHook.dll", "KillMe.exe"):
            self.assertEqual((folder / name).read_bytes(), (BIN / name).read_bytes(), name)
        self.assertTrue((folder / "Resources" / "Flag.png").is_file())
        self.assertEqual(self.prefix.reg_query(UNINSTALL_KEY, "DisplayName"), "Lumek")
        self.assertTrue(self.prefix.wait_for(lambda: self.prefix.processes("Lumek.exe")))


if __name__ == "__main__":
    unittest.main()
