"""Where the source, the builds and the game are: the source folder this
library sits in, unless SKYHOP_SOURCE_DIR says; build/ in it, unless
SKYHOP_BUILD_DIR says; the game in the build, unless SKYHOP_BIN says; the
package's, the Windows program's and the web site's build folders as the
build scripts' own variables say (a release's, say), else their defaults."""
import os

SOURCE_DIR = os.environ.get("SKYHOP_SOURCE_DIR",
                            os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD = os.environ.get("SKYHOP_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
GAME = os.environ.get("SKYHOP_BIN", os.path.join(BUILD, "skyhop"))
ASSETS = os.path.join(SOURCE_DIR, "assets")


def _build_folder(variable, default):
    return os.path.join(SOURCE_DIR, os.environ.get(variable, default))  # a relative one is the source's


PACKAGE_BUILD = _build_folder("SKYHOP_PACKAGE_BUILD_DIR", "build-package")
WINDOWS_BUILD = _build_folder("SKYHOP_WINDOWS_BUILD_DIR", "build-windows")
WEB_BUILD = _build_folder("SKYHOP_WEB_BUILD_DIR", "build-web")


def project_version():
    """The version CMake gave the build (its version.txt)."""
    with open(os.path.join(BUILD, "version.txt")) as f:
        return f.read().strip()
