"""KillMe.exe against real installations: what it removes, what it leaves, and that the
installer lays out a complete installation again afterwards. (test_uninstall_running.py has
the uninstaller meet running copies of the product.)

The scenarios here end the product first, which the uninstaller would otherwise close; one
holds a file open to show that files in use go at the next restart.

The desktops here have no taskbar of their own: once the product has hooked a taskbar, Wine
keeps the hook library loaded in the taskbar's process until that process ends, and its file
with it, which would make the files left behind a matter of timing in these.
"""
import shutil
import subprocess
import unittest

from winelab import Prefix
from winelab.build import BIN, FIXTURES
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

    def hold(self, path, marker):
        """Holds a file open without sharing, from another program, until the test ends; the
        holder creates the marker file once it holds it."""
        ready = self.prefix.unix(marker)
        holder = self.prefix.start_wine(FIXTURES / "LumekFileHolder.exe", path, marker, 600)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertTrue(self.prefix.wait_for(ready.exists, timeout=30), "the holder did not start")
        return holder

    def test_files_in_use_go_at_the_next_restart_and_every_other_step_still_runs(self):
        self.prefix.kill("Lumek.exe")
        self.prefix.reg_add(RUN_KEY, "Lumek", QUOTED_PRODUCT)
        for number, name in enumerate(("Lumek.exe", r"Resources\Flag.png")):
            self.hold(INSTALL_DIR + name, rf"C:\held{number}.ready")
        self.uninstall()
        folder = install_dir(self.prefix)
        remaining = layout(folder)
        self.assertEqual(sorted(remaining),
                         ["KillMe.exe", "Lumek.exe", "Resources", "Resources/Flag.png"])
        self.assertEqual(self.registry_state(), (None, False))
        # Everything left but the uninstaller itself, and nothing else, goes at the restart:
        # the image first, then its folder.
        left = [INSTALL_DIR + name for name in ("Resources\\Flag.png", "Resources", "Lumek.exe")]
        self.assertEqual(self.pending_deletions(), left)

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

    def test_a_copy_in_a_users_folder_takes_only_the_installers_files_and_no_entry(self):
        # A user's project folder that has a folder named Resources of its own, and a copy of
        # the uninstaller.
        self.prefix.kill("Lumek.exe")
        self.prefix.reg_add(RUN_KEY, "Lumek", QUOTED_PRODUCT)
        entry = self.prefix.reg_values(UNINSTALL_KEY)
        installed = layout(install_dir(self.prefix))
        project = self.prefix.unix(r"C:\users\Public\Documents\Thesis")
        (project / "Resources" / "images").mkdir(parents=True)
        (project / "Resources" / "thesis.tex").write_text("\\documentclass{article}")
        (project / "Resources" / "images" / "figure.png").write_bytes(b"figure")
        (project / "Lumek.exe.txt").write_text("notes")
        shutil.copy(install_dir(self.prefix) / "KillMe.exe", project)
        # A copy whose resources folder is a link to a user's pictures, among them a Flag.png.
        pictures = self.prefix.unix(r"C:\users\Public\Pictures\Flags")
        pictures.mkdir(parents=True)
        (pictures / "Flag.png").write_bytes(b"a flag")
        linked = self.prefix.unix(r"C:\users\Public\Linked")
        linked.mkdir()
        shutil.copy(install_dir(self.prefix) / "KillMe.exe", linked)
        (linked / "Resources").symlink_to(pictures, target_is_directory=True)
        kept = layout(project), layout(pictures)

        self.uninstall(r"C:\users\Public\Documents\Thesis\KillMe.exe")
        self.uninstall(r"C:\users\Public\Linked\KillMe.exe")
        self.assertEqual((layout(project), layout(pictures)), kept)
        self.assertTrue((linked / "Resources").is_symlink())
        # The real installation keeps its files, its entry and its autostart value.
        self.assertEqual(layout(install_dir(self.prefix)), installed)
        self.assertEqual(self.prefix.reg_values(UNINSTALL_KEY), entry)
        self.assertEqual(self.prefix.reg_query(RUN_KEY, "Lumek"), QUOTED_PRODUCT)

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
