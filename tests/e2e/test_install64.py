"""LumekSetup.exe and KillMe.exe on 64-bit Windows (a 64-bit prefix, whose shell is a 64-bit
process): the 32-bit installer writes the 64-bit product and hook library into the
program-files folder that Windows gives a 32-bit program there, brings a 32-bit installation
over to them, and the uninstall entry, the search for running copies, the autostart value and
the uninstaller serve the 64-bit product as they serve the 32-bit one."""
import shutil
import unittest

import pefile

from test_install import running_copies_seen
from winelab import Prefix, pe
from winelab.build import BIN, BIN64
from winelab.lumek import (FLAG_PNG, INSTALL_DIRS, RUN_KEY, UNINSTALL_KEY, install_dir, product,
                           run_setup)
from winelab.orb import choose_from_orb_menu
from winelab.standin import StandInShell, rect_of
from winelab.prefix import process_bits

# An installation as the installer left it while it carried the 32-bit build alone.
INSTALLATION_32 = {
    "Lumek.exe": BIN / "Lumek.exe",
    "StartHook.dll": BIN / "StartHook.dll",
    "KillMe.exe": BIN / "KillMe.exe",
    "Resources/Flag.png": FLAG_PNG,
}
# What the installer writes on 64-bit Windows.
INSTALLATION_64 = dict(INSTALLATION_32, **{name: BIN64 / name
                                           for name in ("Lumek.exe", "StartHook.dll")})


def machine(path):
    return pefile.MACHINE_TYPE[pe.load(path).FILE_HEADER.Machine]


def file_states(folder):
    """What a rewrite would change: inode (a replacement is a new file), time and bytes."""
    return {name: ((folder / name).stat().st_ino, (folder / name).stat().st_mtime_ns,
                   (folder / name).read_bytes()) for name in INSTALLATION_64}


class InstallOn64BitWindows(unittest.TestCase):
    def setUp(self):
        self.prefix = Prefix(arch="win64", shell_taskbar=False)
        self.addCleanup(self.prefix.close)
        self.folder = install_dir(self.prefix)

    def install(self):
        self.assertEqual(run_setup(self.prefix).returncode, 0)
        self.assertTrue(self.prefix.wait_for(lambda: self.prefix.processes("Lumek.exe")),
                        "the product was not started")

    def assertInstalled(self, files):
        for name, source in files.items():
            self.assertEqual((self.folder / name).read_bytes(), source.read_bytes(), name)

    def turn_autostart_on_from_the_orb(self, shell):
        """Waits until the product has taken over the taskbar and chooses Start With Windows
        on its orb."""
        state = self.prefix.wait_for(
            lambda: (s := shell.state())["subclassed"] == "1" and s["orb"] != "none" and s,
            timeout=20)
        self.assertTrue(state, f"the taskbar was not taken over: {shell.state()}")
        choose_from_orb_menu(self.prefix, rect_of(state["orb"])[:2], 3)
        self.assertTrue(self.prefix.wait_for(
            lambda: self.prefix.reg_query(RUN_KEY, "Lumek") == f'"{product(self.prefix)}"'))

    def test_a_32_bit_installation_becomes_the_64_bit_one_and_the_uninstaller_removes_it(self):
        for name, source in INSTALLATION_32.items():
            (self.folder / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(source, self.folder / name)
        # A 64-bit taskbar for the product that the installer starts. (Without one it would take
        # over the hidden taskbar of Wine's desktop, whose process would then hold the hook
        # library's file until it ends.)
        shell = StandInShell(self.prefix)
        try:
            self.install()
            self.assertInstalled(INSTALLATION_64)
            self.assertEqual(machine(self.folder / "Lumek.exe"), "IMAGE_FILE_MACHINE_AMD64")
            self.assertEqual(machine(self.folder / "StartHook.dll"), "IMAGE_FILE_MACHINE_AMD64")
            self.assertEqual([process_bits(pid) for pid in self.prefix.process_ids("Lumek.exe")],
                             [64])
            # The 32-bit installer's and uninstaller's search finds the 64-bit product, and its
            # path.
            self.assertEqual(running_copies_seen(self.prefix),
                             ["path=" + product(self.prefix), "count=1"])
            self.turn_autostart_on_from_the_orb(shell)

            # The 64-bit product is the carried one here: a second run rewrites nothing.
            self.prefix.kill("Lumek.exe")
            before = file_states(self.folder)
            self.install()
            self.assertEqual(file_states(self.folder), before)
            self.prefix.kill("Lumek.exe")
        finally:
            # Its process holds the hook library, and with it the library's file.
            shell.exit()

        folder = INSTALL_DIRS["win64"]
        self.assertEqual(self.prefix.reg_query(UNINSTALL_KEY, "UninstallString"),
                         f'"{folder}KillMe.exe"')
        self.assertEqual(self.prefix.run_wine(folder + "KillMe.exe").returncode, 0)
        self.assertEqual([p.name for p in self.folder.iterdir()], ["KillMe.exe"])
        self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))
        self.assertIsNone(self.prefix.reg_query(RUN_KEY, "Lumek"))


if __name__ == "__main__":
    unittest.main()
