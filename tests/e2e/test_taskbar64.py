"""The taskbar scenarios of test_taskbar.py in a 64-bit prefix, on every shape of taskbar,
against the product that the real installer writes there (the 64-bit build) and a 64-bit
stand-in shell: on 64-bit Windows the shell is a 64-bit process, which only a 64-bit hook
library can enter."""
import unittest

import pefile

import test_taskbar
from winelab import pe
from winelab.build import BIN64
from winelab.lumek import install_dir, run_setup


class Taskbar64Case(test_taskbar.TaskbarCase):
    arch = "win64"

    @classmethod
    def install(cls):
        """Installs with LumekSetup.exe and ends the product it starts; each test starts its
        own."""
        result = run_setup(cls.prefix)
        assert result.returncode == 0, result
        assert cls.prefix.wait_for(lambda: cls.prefix.processes("Lumek.exe")), "not started"
        cls.prefix.kill("Lumek.exe")


class Taskbar64Test(Taskbar64Case, test_taskbar.TaskbarTest):
    def test_the_installed_product_and_hook_library_are_the_x64_build(self):
        for name in ("Lumek.exe", "StartHook.dll"):
            with self.subTest(name=name):
                installed = install_dir(self.prefix) / name
                machine = pe.load(installed).FILE_HEADER.Machine
                self.assertEqual(pefile.MACHINE_TYPE[machine], "IMAGE_FILE_MACHINE_AMD64")
                self.assertEqual(installed.read_bytes(), (BIN64 / name).read_bytes())


class Windows10Taskbar64Test(Taskbar64Case, test_taskbar.Windows10TaskbarTest):
    pass


class Windows11Taskbar64Test(Taskbar64Case, test_taskbar.Windows11TaskbarTest):
    pass


class ScaledDisplay64Test(Taskbar64Case, test_taskbar.ScaledDisplayTest):
    pass


class TwoTaskbars64Test(Taskbar64Case, test_taskbar.TwoTaskbarsTest):
    pass


if __name__ == "__main__":
    unittest.main()
