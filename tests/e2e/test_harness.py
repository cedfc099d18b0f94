"""The harness itself: a fresh prefix runs Windows programs and answers registry queries."""
import unittest

from winelab import Prefix


class PrefixTest(unittest.TestCase):
    def test_registry_round_trip_and_isolation(self):
        with Prefix() as first, Prefix() as second:
            first.reg_add(r"HKCU\Software\LumekTest", "Value", "some text")
            self.assertEqual(first.reg_query(r"HKCU\Software\LumekTest", "Value"), "some text")
            self.assertIsNone(second.reg_query(r"HKCU\Software\LumekTest", "Value"))
            self.assertTrue(first.unix(r"C:\windows\system32").is_dir())


if __name__ == "__main__":
    unittest.main()
