"""The harness itself: a fresh prefix runs Windows programs and answers registry queries, tells
a missing value from a failed query, and a 64-bit prefix runs a 64-bit desktop shell."""
import unittest

from winelab import Prefix, RegistryError, pe
from winelab.standin import taskbar_state
from winelab.prefix import process_bits

KEY = r"HKCU\Software\LumekTest"


class PrefixTest(unittest.TestCase):
    def test_registry_round_trip_and_isolation(self):
        with Prefix() as first, Prefix() as second:
            first.reg_add(KEY, "Value", "some text")
            self.assertEqual(first.reg_query(KEY, "Value"), "some text")
            self.assertEqual(first.reg_values(KEY), {"Value": "some text"})
            self.assertIsNone(second.reg_query(KEY, "Value"))
            self.assertTrue(first.unix(r"C:\windows\system32").is_dir())

            # Absent is what reg says does not exist; any other failure is raised.
            self.assertIsNone(first.reg_query(KEY, "Other"))
            self.assertIsNone(second.reg_values(KEY))
            self.assertFalse(second.reg_key_exists(KEY))
            self.assertFalse(second.reg_delete(KEY))
            # Present: a value and then the whole key go.
            first.reg_add(KEY, "Other", "more text")
            self.assertTrue(first.reg_delete(KEY, "Other"))
            self.assertEqual(first.reg_values(KEY), {"Value": "some text"})
            self.assertTrue(first.reg_delete(KEY))
            self.assertFalse(first.reg_key_exists(KEY))
            with self.assertRaises(RegistryError):
                first.reg_query(r"HKNOWHERE\Software", "Value")

    def test_a_64_bit_prefix_runs_a_64_bit_desktop_shell(self):
        with Prefix(arch="win64") as prefix:
            # A 32-bit program that looks for the taskbar starts the desktop, and finds its
            # taskbar across the bitness once the shell has made it (in a prefix just made
            # from a new template that can take some seconds).
            self.assertTrue(prefix.wait_for(lambda: taskbar_state(prefix)["taskbar"] != "none",
                                            timeout=30), taskbar_state(prefix))
            shell = prefix.wait_for(lambda: prefix.process_ids("explorer.exe"))
            self.assertEqual(len(shell), 1, prefix.processes("explorer.exe"))
            self.assertEqual(process_bits(shell[0]), 64)
            image = prefix.unix(prefix.processes("explorer.exe")[0])
            self.assertEqual(pe.bits(pe.load(image)), 64)


if __name__ == "__main__":
    unittest.main()
