"""KillMe.exe meets running copies of the product, found as the uninstaller finds them (no
scripted list): the installed product on a taskbar is asked to close, ends by itself and gives
the Start button back, and everything is removed; a copy that neither closes nor may be
terminated leaves everything in place, with one message and exit code 2.

The taskbar is tests/product's stand-in shell, in a prefix whose own taskbar is off.
"""
import unittest

from winelab import Prefix
from winelab.build import FIXTURES
from winelab.lumek import (INSTALL_DIR, PRODUCT, QUOTED_PRODUCT, RUN_KEY, UNINSTALL_KEY,
                           install_dir, run_setup)
from winelab.standin import StandInShell

from test_uninstall import layout

KILLME = INSTALL_DIR + "KillMe.exe"
# The product's exit code when it ends by itself.
CLOSED = 0
# The uninstaller's exit code while copies still run.
STILL_RUNNING = 2


class UninstallWhileTheProductRuns(unittest.TestCase):
    def setUp(self):
        self.prefix = Prefix(shell_taskbar=False)
        self.addCleanup(self.prefix.close)
        self.assertEqual(run_setup(self.prefix).returncode, 0)
        self.assertTrue(self.prefix.wait_for(lambda: self.prefix.processes("Lumek.exe")))
        # The scenarios start the copies that they need themselves.
        self.prefix.kill("Lumek.exe")
        self.folder = install_dir(self.prefix)

    def test_the_running_product_is_asked_to_close_gives_the_taskbar_back_and_is_removed(self):
        shell = StandInShell(self.prefix)
        self.addCleanup(shell.exit)
        self.prefix.reg_add(RUN_KEY, "Lumek", QUOTED_PRODUCT)
        product = self.prefix.start_wine(PRODUCT)
        self.addCleanup(product.kill)
        taken = self.prefix.wait_for(
            lambda: (s := shell.state())["subclassed"] == "1" and s["button_visible"] == "0",
            timeout=30)
        self.assertTrue(taken, f"the product did not take the taskbar over: {shell.state()}")

        self.assertEqual(self.prefix.run_wine(KILLME).returncode, 0)
        # It ended by itself, not by a termination.
        self.assertEqual(product.wait(timeout=30), CLOSED)
        state = shell.state()
        self.assertEqual((state["button_visible"], state["subclassed"]), ("1", "0"), state)
        remaining = layout(self.folder)
        for name in ("Lumek.exe", "Resources"):
            self.assertNotIn(name, remaining)
        self.assertIsNone(self.prefix.reg_query(RUN_KEY, "Lumek"))
        self.assertFalse(self.prefix.reg_key_exists(UNINSTALL_KEY))

    def test_a_copy_that_refuses_to_close_leaves_everything_with_one_message(self):
        markers = self.prefix.unix(r"C:\users\Public\markers")
        markers.mkdir(parents=True)
        other = self.prefix.unix(r"C:\users\Public\Other")
        other.mkdir(parents=True)
        (other / "Lumek.exe").write_bytes((FIXTURES / "LumekRunningCopy.exe").read_bytes())
        refusing = self.prefix.start_wine(r"C:\users\Public\Other\Lumek.exe", "refuses",
                                          r"C:\users\Public\markers")
        self.addCleanup(self.prefix.kill, "Lumek.exe")
        self.assertTrue(self.prefix.wait_for(lambda: (markers / "ready").exists(), timeout=30))
        installed = layout(self.folder)
        entry = self.prefix.reg_values(UNINSTALL_KEY)

        uninstaller = self.prefix.start_wine(KILLME)
        self.addCleanup(uninstaller.kill)
        box = self.prefix.run_wine(FIXTURES / "LumekBoxCloser.exe", "Lumek detected", 60)
        self.assertEqual(box.stdout.decode("utf-8").strip(), "Please shutdown Lumek")
        # A second message would keep it from ending.
        self.assertEqual(uninstaller.wait(timeout=60), STILL_RUNNING)
        self.assertTrue((markers / "asked").exists(), "the copy was not asked to close")
        self.assertIsNone(refusing.poll(), "the copy that refuses was ended")
        self.assertEqual(layout(self.folder), installed)
        self.assertEqual(self.prefix.reg_values(UNINSTALL_KEY), entry)


if __name__ == "__main__":
    unittest.main()
