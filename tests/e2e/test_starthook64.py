"""The 64-bit StartHook.dll between real 64-bit processes, in a 64-bit prefix: the suite of
test_starthook.py, built for x64."""
import unittest

import test_starthook


class StartHook64Test(test_starthook.StartHookScenario, unittest.TestCase):
    arch = "win64"


if __name__ == "__main__":
    unittest.main()
