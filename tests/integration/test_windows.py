"""The Windows build, run under Wine on Xvfb (Wine's OpenGL reaches Mesa's
llvmpipe): it must behave as the Linux program does, and look like the game
in Explorer and the taskbar (its icon and version resources, read back with
icoutils). Skips with a message where Wine or the .exe is missing
(scripts/build-windows.sh makes it)."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

from desktop.flying import crash
from desktop.game import Game
from desktop.paths import WINDOWS_BUILD, project_version
from desktop.pictures import letter_pixels

from case import GameTestCase

EXE = os.environ.get("SKYHOP_WINDOWS_EXE", os.path.join(WINDOWS_BUILD, "skyhop.exe"))
# What Windows asks of an icon, from the smallest list entry to Explorer's
# largest view; GLFW gives its windows the icon named GLFW_ICON.
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
ICON_NAME = "GLFW_ICON"
RT_GROUP_ICON, RT_VERSION = 14, 16
BARE_EXE = os.path.join(os.path.dirname(EXE), "skyhop-bare-loop.exe")
WINE = shutil.which("wine") or shutil.which("wine64")
# The Windows C runtime writes text with CR LF line ends.
EXTENTS_LINE = b"5.506666 -1.000000 -8.239090 7.000000\r\n"
FRAMES = re.compile(rb"(?:[01]\r\n)+")
PREFIX = None


def wine_env():
    # Never wait for components Wine cannot download here.
    return {"WINEPREFIX": PREFIX, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


def setUpModule():
    global PREFIX
    if not WINE:
        raise unittest.SkipTest("skipped: Wine is not installed (Debian: wine64), so the Windows build cannot run")
    if not os.path.exists(EXE):
        raise unittest.SkipTest(f"skipped: {EXE} is not built (scripts/build-windows.sh)")
    # One prefix for the whole run: Wine's first start is slow.
    PREFIX = tempfile.mkdtemp(prefix="skyhop-wine-")
    subprocess.run([WINE, "wineboot", "-i"], env=dict(os.environ, DISPLAY="", **wine_env()),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    stop_wine()


def stop_wine():
    """Ends the prefix's Wine server and its desktop process, which stay bound
    to the display they started on; the next case starts them on its own."""
    subprocess.run(["wineserver", "-k"], env=dict(os.environ, **wine_env()),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=dict(os.environ, **wine_env()),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def resource(exe, kind, name):
    """A resource of the .exe: a group icon as an .ico, anything else raw."""
    raw = [] if kind == RT_GROUP_ICON else ["--raw"]
    out = subprocess.run(["wrestool", "-x", *raw, f"--type={kind}", f"--name={name}", exe], capture_output=True,
                         check=True)
    return out.stdout


def version_resource(exe):
    """The .exe's VS_VERSIONINFO: (file version numbers, product version
    numbers, the StringFileInfo strings)."""
    raw = resource(exe, RT_VERSION, 1)
    strings, fixed = {}, None

    def node(at):
        length, value_length, text = struct.unpack_from("<HHH", raw, at)
        key_end = at + 6
        while raw[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = raw[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if text else value_length
        child = (value_at + value_size + 3) & ~3
        if key == "VS_VERSION_INFO":
            nonlocal fixed
            fixed = struct.unpack_from("<13I", raw, value_at)
        elif text and value_length and child >= at + length:
            strings[key] = raw[value_at:value_at + value_size].decode("utf-16-le").rstrip("\0")
        while child < at + length:
            child = (node(child) + 3) & ~3
        return at + length

    node(0)
    numbers = lambda high, low: (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
    return numbers(fixed[2], fixed[3]), numbers(fixed[4], fixed[5]), strings


class Resources(unittest.TestCase):
    def test_the_program_carries_the_aircrafts_icon_in_every_size(self):
        # The icon the build rendered with the game's own icon renderer, as
        # the resource GLFW gives the window; the only icon, so Explorer and
        # the taskbar show it too.
        listing = subprocess.run(["wrestool", "-l", EXE], capture_output=True, text=True, check=True).stdout
        groups = [line for line in listing.splitlines() if f"--type={RT_GROUP_ICON} " in line]
        self.assertEqual(len(groups), 1, listing)
        self.assertIn(f"--name='{ICON_NAME}'", groups[0])
        icon = os.path.join(tempfile.mkdtemp(prefix="skyhop-icon-"), "skyhop.ico")
        with open(icon, "wb") as f:
            f.write(resource(EXE, RT_GROUP_ICON, ICON_NAME))
        sizes = subprocess.run(["icotool", "-l", icon], capture_output=True, text=True, check=True).stdout
        print(sizes.strip())
        self.assertEqual(sorted(int(w) for w in re.findall(r"--width=(\d+)", sizes)), ICON_SIZES)
        # The same images, byte for byte; the resource may end in padding.
        with open(os.path.join(os.path.dirname(EXE), "skyhop.ico"), "rb") as f:
            rendered = f.read()
        carried = resource(EXE, RT_GROUP_ICON, ICON_NAME)
        self.assertTrue(carried.startswith(rendered) and not any(carried[len(rendered):]), "not the icon the build rendered")
        shutil.rmtree(os.path.dirname(icon))

    def test_the_program_names_itself_and_its_version(self):
        version = project_version()
        numbers = tuple(int(n) for n in version.split(".")) + (0,)
        file_version, product_version, strings = version_resource(EXE)
        print(f"version resource: {file_version}, {product_version}, {strings}")
        self.assertEqual((file_version, product_version), (numbers, numbers))
        self.assertEqual(strings["ProductName"], "skyhop")
        self.assertEqual((strings["FileVersion"], strings["ProductVersion"]), (version, version))
        self.assertEqual(strings["OriginalFilename"], "skyhop.exe")


def tearDownModule():
    if PREFIX:
        stop_wine()
        shutil.rmtree(PREFIX, ignore_errors=True)


class UnderWine(GameTestCase):
    def tearDown(self):
        super().tearDown()
        stop_wine()

    def start_exe(self, exe=EXE, args=()):
        game = Game(self.display, self.workdir, env=wine_env(), command=[WINE, exe, *args])
        self.games.append(game)
        return game

    def test_opengl_reaches_llvmpipe(self):
        game = self.start_exe(BARE_EXE, ["--gl-version"])
        self.assertEqual(game.wait(timeout=120), 0)
        version = game.stdout().decode(errors="replace").strip()
        print(f"OpenGL seen by the Windows build: {version!r}")
        self.assertRegex(version, r"^3\.3")

    def test_plays_crashes_and_closes_with_status_0(self):
        game = self.start_exe()
        self.assertIsNotNone(game.wait_window(timeout=120), game.describe())
        self.assertTrue(game.wait_frames(3, timeout=60))
        self.assertTrue(crash(game, timeout=60), "no crash overlay while climbing into the towers")
        self.assertGreater(letter_pixels(game.screenshot()), 200, "no crash overlay")
        game.request_close()
        self.assertEqual(game.wait(timeout=60), 0)
        out = game.stdout()
        self.assertTrue(out.startswith(EXTENTS_LINE), out[:200])
        self.assertIsNotNone(FRAMES.fullmatch(out[len(EXTENTS_LINE):]), out[-200:])

    def test_the_windows_zip_runs_where_it_is_unpacked(self):
        archive = os.path.join(os.path.dirname(EXE), f"skyhop-{project_version()}-windows-x86_64.zip")
        if not os.path.exists(archive):
            self.skipTest(f"skipped: {archive} is not made (scripts/package.sh)")
        unpacked = os.path.join(self.workdir, "unzipped")
        shutil.unpack_archive(archive, unpacked)
        folder = os.path.join(unpacked, "skyhop")
        game = Game(self.display, folder, env=wine_env(), command=[WINE, os.path.join(folder, "skyhop.exe")])
        self.games.append(game)
        self.assertIsNotNone(game.wait_window(timeout=120), game.describe())
        self.assertTrue(game.wait_frames(3, timeout=60))
        game.request_close()
        self.assertEqual(game.wait(timeout=60), 0)
        self.assertTrue(game.stdout().startswith(EXTENTS_LINE))

    def test_missing_model_fails_with_status_1(self):
        os.remove(self.asset("models/tower-antennaless.rmdl"))
        game = self.start_exe()
        self.assertEqual(game.wait(timeout=120), 1)
        self.assertEqual(game.stdout(), EXTENTS_LINE + b"model read fail\r\n")


if __name__ == "__main__":
    unittest.main()
