"""StartHook.dll between real processes, in a fresh prefix with its own wineserver, so that
the library's shared data starts at 0 and no other test's process has the library loaded.

hook_tests.exe (GoogleTest) does the work: it is the calling process, and starts
hook_target.exe and hook_caller.exe beside itself for each case.
"""
import shutil
import unittest

from winelab import Prefix
from winelab.build import BIN, FIXTURES

TEST_DIR = r"C:\starthook-test"
PROGRAMS = ["hook_tests.exe", "hook_target.exe", "hook_caller.exe"]


class StartHookTest(unittest.TestCase):
    def test_library_across_processes(self):
        with Prefix() as prefix:
            folder = prefix.unix(TEST_DIR)
            folder.mkdir(parents=True)
            shutil.copy(BIN / "StartHook.dll", folder)
            for program in PROGRAMS:
                shutil.copy(FIXTURES / program, folder)

            result = prefix.run_wine(TEST_DIR + r"\hook_tests.exe", timeout=300)
            output = (result.stdout + result.stderr).decode("utf-8", "replace")
            self.assertEqual(result.returncode, 0, output)
            self.assertIn("[  PASSED  ]", output)
            for program in PROGRAMS[1:]:
                self.assertEqual(prefix.processes(program), [], program + " left running")


if __name__ == "__main__":
    unittest.main()
