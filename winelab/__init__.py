"""The Wine test rig: displays of our own, template prefixes made once per build folder, and
fresh prefixes copied from them in which to run programs, read and write the registry, watch
and end processes, and read the screen.

- display: an Xvfb on a free display number
- prefix: the templates (32-bit, and 64-bit when asked for) and Prefix, a fresh copy of one
- session: `python3 -m winelab.session -- COMMAND`, a display and a warm prefix around a
  command (scripts/test runs ctest so)
- pe: reading PE files
- lumek, orb: Lumek's places and files in a prefix, its orb on the screen, the stand-in shell
"""
from .display import Display
from .prefix import Prefix, RegistryError

__all__ = ["Display", "Prefix", "RegistryError"]
