"""What Apps and Features shows of Lumek beside the six values of its uninstall entry, read back
from the prefix's registry after real runs of LumekSetup.exe: the version and size, which follow
every write of the product, and the install date and the absence of "Modify" and "Repair",
which are written with the entry."""
import datetime
import shutil
import unittest

from test_install import expected_entry
from winelab import Prefix, pe
from winelab.build import BIN, FIXTURES
from winelab.lumek import INSTALL_DIR, UNINSTALL_KEY, install_dir, run_setup

CARRIED_VERSION = pe.version_tables(pe.load(BIN / "LumekSetup.exe"))["040904B0"]["FileVersion"]
INSTALLED_FILES = ["Lumek.exe", "StartHook.dll", "KillMe.exe", "Resources/Flag.png"]
DETAILS = ["DisplayVersion", "EstimatedSize", "InstallDate", "NoModify", "NoRepair"]


def dword(number):
    """A REG_DWORD as reg.exe prints it."""
    return ("REG_DWORD", hex(number))


# What a stale entry holds: every value another run or version could have left.
STALE = {"DisplayVersion": ("REG_SZ", "0.9"), "EstimatedSize": dword(7),
         "InstallDate": ("REG_SZ", "20000101"), "NoModify": dword(0), "NoRepair": dword(0)}


class UninstallEntryDetails(unittest.TestCase):
    def setUp(self):
        self.prefix = Prefix()
        self.addCleanup(self.prefix.close)
        self.folder = install_dir(self.prefix)

    def install(self):
        """Runs the installer to its end, then ends the product it started, so that the next
        run may replace its file."""
        result = run_setup(self.prefix)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertTrue(self.prefix.wait_for(lambda: self.prefix.processes("Lumek.exe")))
        self.prefix.kill("Lumek.exe")

    def details(self):
        """{name: (type, data)} of the new values, as reg.exe prints them."""
        output = self.prefix.run_wine("reg", "query", UNINSTALL_KEY).stdout.decode()
        found = {}
        for line in output.splitlines():
            fields = line.split("    ")
            if len(fields) >= 4 and fields[1] in DETAILS:
                found[fields[1]] = (fields[2], fields[3])
        return found

    def six_values(self):
        return {name: self.prefix.reg_query(UNINSTALL_KEY, name)
                for name in expected_entry(INSTALL_DIR)}

    def make_stale(self):
        for name, (kind, data) in STALE.items():
            self.prefix.reg_add(UNINSTALL_KEY, name,
                                str(int(data, 16)) if kind == "REG_DWORD" else data, kind)
        self.prefix.reg_add(UNINSTALL_KEY, "Publisher", "stale")

    def installed_kibibytes(self):
        size = sum((self.folder / name).stat().st_size for name in INSTALLED_FILES)
        return -(-size // 1024)

    def test_a_fresh_install_shows_version_size_date_and_neither_modify_nor_repair(self):
        before = datetime.date.today()
        self.install()
        dates = {day.strftime("%Y%m%d") for day in (before, datetime.date.today())}
        details = self.details()
        self.assertIn(details.pop("InstallDate"), {("REG_SZ", date) for date in dates})
        self.assertEqual(details, {"DisplayVersion": ("REG_SZ", CARRIED_VERSION),
                                   "EstimatedSize": dword(self.installed_kibibytes()),
                                   "NoModify": dword(1), "NoRepair": dword(1)})
        # The carried files: about 100 KiB, however the build's sizes move.
        self.assertGreater(self.installed_kibibytes(), 50)
        self.assertEqual(self.six_values(), expected_entry(INSTALL_DIR))

    def test_only_a_run_that_writes_the_product_brings_version_and_size_up_to_date(self):
        self.install()
        self.make_stale()
        self.install()
        self.assertEqual(self.details(), STALE, "a run that wrote nothing changed the entry")

        for case, change in (("another version", lambda product: shutil.copy(
                                 FIXTURES / "LumekOtherVersion.exe", product)),
                             ("a missing product", lambda product: product.unlink())):
            with self.subTest(case):
                self.make_stale()
                change(self.folder / "Lumek.exe")
                self.install()
                self.assertEqual((self.folder / "Lumek.exe").read_bytes(),
                                 (BIN / "Lumek.exe").read_bytes())
                self.assertEqual(self.details(), dict(
                    STALE, DisplayVersion=("REG_SZ", CARRIED_VERSION),
                    EstimatedSize=dword(self.installed_kibibytes())))
                self.assertEqual(self.prefix.reg_query(UNINSTALL_KEY, "Publisher"), "stale")

    def test_an_entry_written_anew_takes_every_value_again(self):
        self.install()
        self.make_stale()
        self.prefix.reg_add(UNINSTALL_KEY, "DisplayName", "lumek")
        self.install()
        details = self.details()
        self.assertEqual(details["InstallDate"][0], "REG_SZ")
        self.assertNotEqual(details.pop("InstallDate"), STALE["InstallDate"])
        self.assertEqual(details, {"DisplayVersion": ("REG_SZ", CARRIED_VERSION),
                                   "EstimatedSize": dword(self.installed_kibibytes()),
                                   "NoModify": dword(1), "NoRepair": dword(1)})
        self.assertEqual(self.six_values(), expected_entry(INSTALL_DIR))


if __name__ == "__main__":
    unittest.main()
