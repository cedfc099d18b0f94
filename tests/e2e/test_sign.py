"""scripts/sign as a publisher runs it, over a build folder of its own (signed/ in the build
folder, without the tests), with a throwaway self-signed code-signing certificate: every shipped
binary carries a signature that verifies with that certificate as the trusted root and with no
other, the installer carries the signed files, and the signed installer installs them and still
knows them as the version it carries."""
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

from winelab import Prefix, pe
from winelab.build import BIN, BUILD_DIR, FIXTURES, ROOT
from winelab.lumek import SETUP_FOLDER, install_dir

SIGNED = BUILD_DIR / "signed"
CARRIED = ["bin/KillMe.exe", "bin/Lumek.exe", "bin/StartHook.dll", "x64/bin/Lumek.exe",
           "x64/bin/StartHook.dll"]
INSTALLER = "bin/LumekSetup.exe"
PUBLISHER = "Lumek Test Publisher"
PASSWORD = "a throwaway password"
# What a 32-bit Windows gets, from the signed build.
INSTALLED = {"Lumek.exe": "bin/Lumek.exe", "StartHook.dll": "bin/StartHook.dll",
             "KillMe.exe": "bin/KillMe.exe"}


def make_certificate(folder, name, subject):
    """A self-signed code-signing certificate, valid for two days: its PEM file and a PKCS#12
    file with its key."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key",
            "-out", f"{name}.pem", "-days", "2", "-subj", f"/CN={subject}",
            "-addext", "extendedKeyUsage=codeSigning",
            "-addext", "keyUsage=critical,digitalSignature")
    openssl("pkcs12", "-export", "-inkey", f"{name}.key", "-in", f"{name}.pem",
            "-out", f"{name}.p12", "-passout", f"pass:{PASSWORD}")
    return folder / f"{name}.pem", folder / f"{name}.p12"


def verify(binary, roots):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", str(roots), "-in", str(binary)],
                          capture_output=True, text=True)


class SignedBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        certificates = tempfile.TemporaryDirectory()
        cls.addClassCleanup(certificates.cleanup)
        folder = pathlib.Path(certificates.name)
        cls.publisher, publisher_p12 = make_certificate(folder, "publisher", PUBLISHER)
        cls.stranger, _ = make_certificate(folder, "stranger", "Someone Else")
        env = dict(os.environ, LUMEK_BUILD_DIR=str(SIGNED), LUMEK_SIGN_PKCS12=str(publisher_p12),
                   LUMEK_SIGN_PASSWORD=PASSWORD, LUMEK_SIGN_CA=str(cls.publisher))
        env.pop("LUMEK_SIGN_TIMESTAMP", None)
        cls.signing = subprocess.run([str(ROOT / "scripts" / "sign"), "-DLUMEK_TESTS=OFF"],
                                     env=env, capture_output=True, text=True)

    def setUp(self):
        self.assertEqual(self.signing.returncode, 0,
                         self.signing.stdout[-3000:] + self.signing.stderr[-3000:])

    def test_every_binary_verifies_with_the_publishers_certificate_alone(self):
        for name in CARRIED + [INSTALLER]:
            with self.subTest(name):
                signed = verify(SIGNED / name, self.publisher)
                self.assertEqual(signed.returncode, 0, signed.stdout + signed.stderr)
                self.assertIn(f"Subject: /CN={PUBLISHER}", signed.stdout)
                self.assertNotEqual(verify(SIGNED / name, self.stranger).returncode, 0)
                # The ordinary build stays unsigned.
                self.assertNotEqual(verify(BUILD_DIR / name, self.publisher).returncode, 0)

    def test_the_installer_carries_the_signed_binaries(self):
        payloads = set(pe.resources(pe.load(SIGNED / INSTALLER)).values())
        for name in CARRIED:
            with self.subTest(name):
                self.assertIn((SIGNED / name).read_bytes(), payloads)

    def test_the_signed_installer_installs_them_and_knows_them_as_its_own_version(self):
        with Prefix() as prefix:
            folder = install_dir(prefix)
            prefix.unix(SETUP_FOLDER).mkdir(parents=True, exist_ok=True)
            shutil.copy(SIGNED / INSTALLER, prefix.unix(SETUP_FOLDER))
            setup = SETUP_FOLDER + r"\LumekSetup.exe"

            def install():
                self.assertEqual(prefix.run_wine(setup).returncode, 0)
                self.assertTrue(prefix.wait_for(lambda: prefix.processes("Lumek.exe")))
                prefix.kill("Lumek.exe")

            def states():
                return {name: ((folder / name).stat().st_ino, (folder / name).read_bytes())
                        for name in INSTALLED}

            install()
            for name, signed in INSTALLED.items():
                self.assertEqual((folder / name).read_bytes(), (SIGNED / signed).read_bytes(), name)
            # The installer reads the version of the signed product it installed: the same.
            before = states()
            install()
            self.assertEqual(states(), before)
            # Another version is replaced by the signed one.
            shutil.copy(FIXTURES / "LumekOtherVersion.exe", folder / "Lumek.exe")
            install()
            self.assertEqual((folder / "Lumek.exe").read_bytes(),
                             (SIGNED / "bin/Lumek.exe").read_bytes())
            self.assertNotEqual((SIGNED / "bin/Lumek.exe").read_bytes(),
                                (BIN / "Lumek.exe").read_bytes())


if __name__ == "__main__":
    unittest.main()
