"""Where the source, the build and the game are: the source folder this
library sits in, unless SKYHOP_SOURCE_DIR says; build/ in it, unless
SKYHOP_BUILD_DIR says; the game in the build, unless SKYHOP_BIN says."""
import os

SOURCE_DIR = os.environ.get("SKYHOP_SOURCE_DIR",
                            os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD = os.environ.get("SKYHOP_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
GAME = os.environ.get("SKYHOP_BIN", os.path.join(BUILD, "skyhop"))
ASSETS = os.path.join(SOURCE_DIR, "assets")


def project_version():
    """The version CMake gave the build (its version.txt)."""
    with open(os.path.join(BUILD, "version.txt")) as f:
        return f.read().strip()
