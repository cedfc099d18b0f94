"""What the product promises the shell whose taskbar it takes over: the taskbar never waits on
a product that has stopped answering, gets its Start button and its own procedure back however
the product ends, is not steered by another program through the hook library, keeps another
program's later subclass when the product lets go, and loses its orb only when the session
really ends.

On tests/product's stand-in shell with the installed product, in a 32-bit prefix and, with the
64-bit build and a 64-bit stand-in, in a 64-bit one.
"""
import os
import shutil
import signal
import time
import unittest

from test_taskbar import GIVE_BACK_WAIT, TaskbarCase, rect_of
from test_taskbar64 import Taskbar64Case
from winelab.build import ARCH_FIXTURES, PRODUCT_BIN

ROGUE_DIR = r"C:\rogue"
# How long after its last forward that ran out of time the taskbar waits on the product again.
STALL_PAUSE = 1.0


class ShellSafetyScenarios:
    """For a TaskbarCase of either architecture."""

    def signal_product(self, number):
        for pid in self.prefix.process_ids("Lumek.exe"):
            os.kill(pid, number)

    def test_a_stopped_product_never_holds_the_taskbar_up(self):
        self.start_shell()
        self.start_product()
        self.signal_product(signal.SIGSTOP)
        try:
            answer = self.shell.run("start-click")
            self.assertLess(int(answer.split("=")[1]), 1000, "the taskbar waited on the product")
            state = self.shell.state()
            self.assertEqual((state["tasklist"], state["menu_visible"]), ("1", "1"),
                             "the taskbar did not open its Start menu")
            self.shell.run("menu", "hide")
        finally:
            self.signal_product(signal.SIGCONT)
        time.sleep(STALL_PAUSE + 0.5)
        self.follows_moves()

    def test_a_killed_product_gives_the_taskbar_back_at_once(self):
        self.start_shell()
        band = self.shell.state()["band"]
        self.start_product()
        self.kill_product()
        state = self.wait_for_state(
            lambda s: s["button_visible"] == "1" and s["subclassed"] == "0", GIVE_BACK_WAIT,
            "the Start button or the taskbar's procedure was not given back")
        self.assertEqual(state["band"], band, "the band area was not put back")

    def test_a_cancelled_shutdown_leaves_the_orb_working(self):
        self.start_shell()
        self.start_product()
        self.assertEqual(self.shell.run("end-session", "cancel"), "answer=1")
        state = self.shell.state()
        self.assertTrue(self.running(), "the product ended on a question")
        self.assertEqual((state["subclassed"], state["button_visible"]), ("1", "0"))
        self.follows_moves()

    def test_the_end_of_the_session_ends_the_product_with_the_start_button_shown(self):
        self.start_shell()
        self.start_product()
        self.assertEqual(self.shell.run("end-session", "end"), "answer=1")
        self.assertEqual(self.wait_for_product_end(), 0)
        state = self.shell.state()
        self.assertEqual(state["shell"], "1", "the taskbar's process ended")
        self.assertEqual(state["endsession"], "1", "the taskbar's own procedure missed it")
        self.assertEqual((state["subclassed"], state["button_visible"]), ("0", "1"))

    def test_another_program_cannot_steer_the_taskbar_through_the_hook_library(self):
        folder = self.prefix.unix(ROGUE_DIR)
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copy(PRODUCT_BIN[self.arch] / "StartHook.dll", folder)
        shutil.copy(ARCH_FIXTURES[self.arch] / "hook_caller.exe", folder)
        self.start_shell()
        self.start_product()
        result = self.prefix.run_wine(ROGUE_DIR + r"\hook_caller.exe", "rogue", "taskbar")
        self.assertEqual(result.returncode, 0, result)
        state = self.shell.state()
        self.assertEqual((state["shell"], state["subclassed"], state["button_visible"]),
                         ("1", "1", "0"), "the taskbar was steered away from the product")
        self.follows_moves()

    def test_another_programs_later_subclass_survives_the_product(self):
        self.start_shell()
        corner = self.start_product()["orb"]
        self.shell.run("on-top", "subclass")
        self.exit_from_menu(rect_of(corner)[:2])
        state = self.shell.state()
        self.assertEqual(state["button_visible"], "1")
        calls = int(state["on_top_calls"])
        self.shell.run("move", "0,600,1024,728")
        self.assertGreater(int(self.shell.state()["on_top_calls"]), calls,
                           "the other program's subclass was dropped")
        self.shell.run("on-top", "restore")
        self.shell.run("move", "0,640,1024,768")
        self.assertEqual(self.shell.state()["taskbar"], "0,640,1024,768",
                         "the taskbar no longer answers")
        # A new product takes the taskbar over again.
        self.start_product()
        self.follows_moves()


class ShellSafetyTest(ShellSafetyScenarios, TaskbarCase):
    pass


class ShellSafety64Test(ShellSafetyScenarios, Taskbar64Case):
    pass


if __name__ == "__main__":
    unittest.main()
