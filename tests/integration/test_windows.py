"""The Windows build, run under Wine on Xvfb (Wine's OpenGL reaches Mesa's
llvmpipe): it must behave as the Linux program does. Skips with a message
where Wine or the .exe is missing (scripts/build-windows.sh makes it)."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import SOURCE_DIR, GameTestCase, Game, letter_pixels

EXE = os.environ.get("SKYHOP_WINDOWS_EXE", os.path.join(SOURCE_DIR, "build-windows", "skyhop.exe"))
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

    def test_plays_crashes_without_input_and_closes_with_status_0(self):
        game = self.start_exe()
        self.assertIsNotNone(game.wait_window(timeout=120), game.describe())
        self.assertTrue(game.wait_frames(3, timeout=60))
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and letter_pixels(game.screenshot()) == 0:
            time.sleep(0.3)
        self.assertGreater(letter_pixels(game.screenshot()), 200, "no crash overlay without input")
        game.request_close()
        self.assertEqual(game.wait(timeout=60), 0)
        out = game.stdout()
        self.assertTrue(out.startswith(EXTENTS_LINE), out[:200])
        self.assertIsNotNone(FRAMES.fullmatch(out[len(EXTENTS_LINE):]), out[-200:])

    def test_the_windows_zip_runs_where_it_is_unpacked(self):
        archive = os.path.join(os.path.dirname(EXE), "skyhop-windows-x86_64.zip")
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
