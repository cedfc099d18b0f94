"""StartHook.dll between real processes, in a fresh prefix with its own wineserver, so that
the library's shared data starts at 0 and no other test's process has the library loaded.

hook_tests.exe (GoogleTest) does the work: it is the calling process, and starts
hook_target.exe and hook_caller.exe beside itself for each case. The 32-bit build runs here;
test_starthook64.py runs the 64-bit build in a 64-bit prefix.
"""
import shutil
import unittest

from winelab import Prefix
from winelab.build import ARCH_FIXTURES, PRODUCT_BIN

TEST_DIR = r"C:\starthook-test"
PROGRAMS = ["hook_tests.exe", "hook_target.exe", "hook_caller.exe"]


class StartHookScenario:
    """The suite for the library and test programs built for the prefix's architecture."""
    arch = "win32"

    def test_library_across_processes(self):
        with Prefix(arch=self.arch) as prefix:
            folder = prefix.unix(TEST_DIR)
            folder.mkdir(parents=True)
            shutil.copy(PRODUCT_BIN[self.arch] / "StartHook.dll", folder)
            for program in PROGRAMS:
                shutil.copy(ARCH_FIXTURES[self.arch] / program, folder)

            result = prefix.run_wine(TEST_DIR + r"\hook_tests.exe", timeout=300)
            output = (result.stdout + result.stderr).decode("utf-8", "replace")
            self.assertEqual(result.returncode, 0, output)
            self.assertIn("[  PASSED  ]", output)
            for program in PROGRAMS[1:]:
                self.assertEqual(prefix.processes(program), [], program + " left running")


class StartHookTest(StartHookScenario, unittest.TestCase):
    pass


if __name__ == "__main__":
    unittest.main()
