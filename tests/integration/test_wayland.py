"""The real game as a native Wayland client: no DISPLAY, so no XWayland, under
sway's headless backend with its software renderer. Keys come from wtype,
pictures from grim, the close request from swaymsg. Needs GLFW 3.4 (Debian
13) and sway, grim and wtype; elsewhere it skips with a message."""
import glob
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import numpy as np

from harness import (ASSETS, CLIMB_SEEN, EXTENTS_LINE, GAME, HEIGHT, HOVER_PERIOD, LETTER_RGB, WIDTH, aircraft_rows,
                     climb, is_sky, letter_pixels, runs)
from test_look import read_png

TOOLS = ("sway", "swaymsg", "grim", "wtype")
FRAMES = re.compile(re.escape(EXTENTS_LINE) + rb"(?:[01]\n)*\Z")
# The game's window floats at its own size in the top-left corner, without
# decorations, so a screenshot of that corner is the game's picture.
# 56 keys that are not the space bar, for wtype (see Wayland.keys).
OTHER_KEYS = [f"F{i}" for i in range(1, 25)] + [chr(c) for c in range(ord("a"), ord("z") + 1)] + list("012345")
SWAY_CONFIG = """
output * resolution {width}x{height} position 0 0 scale {scale}
default_border none
default_floating_border none
for_window [title="^Why$"] floating enable, resize set {window_width} {window_height}, move position 0 0
"""
# A flap every 0.25 s climbs about 22 units a second (a flap sets the climb
# speed to 30 against a gravity of 65): the aircraft takes over 2 s to cross
# a tower's height (over 50 units), and a column passes every 1.25 s.
STEADY_FLAP_MS = 250
STEADY_FLAPS = 200
# From a slow start the aircraft may first fall far below the towers, and
# climbs back at that pace.
CLIMB_TO_A_TOWER = 30  # s
# Hovering, a climb shows within a few pictures; grim took up to 3 s a
# picture beside two busy processes.
LIFT_SEEN_WITHIN = 30  # s
# Frame lines a hidden window must still print in two seconds: it runs at
# about the display's rate (60 Hz here), and stopped dead before.
HIDDEN_FRAMES = 30


def glfw_version():
    """(major, minor) of the GLFW the game runs with, from its shared library."""
    for path in glob.glob("/usr/lib/*/libglfw.so.3.*") + glob.glob("/usr/lib/libglfw.so.3.*"):
        m = re.search(r"libglfw\.so\.3\.(\d+)", path)
        if m:
            return 3, int(m.group(1))
    return None


def letter_mask(picture):
    """Where the crash text's letters are, pixel by pixel."""
    return np.all(np.abs(picture.rgb.astype(int) - LETTER_RGB) <= 12, axis=2)


def sky_share(picture):
    pixels = list(picture.region(0, 0, picture.width, picture.height, 8))
    return sum(1 for p in pixels if is_sky(p)) / len(pixels)


class ArrayPicture:
    """A grim screenshot, read like harness.Picture."""

    def __init__(self, rgb):
        self.rgb = rgb
        self.height, self.width = rgb.shape[:2]

    def pixel(self, x, y):
        return tuple(int(c) for c in self.rgb[y, x])

    def region(self, x0, y0, x1, y1, step=1):
        for y in range(y0, y1, step):
            for x in range(x0, x1, step):
                yield self.pixel(x, y)


class Sway:
    def __init__(self, runtime, scale=1):
        """A 1600x900 desktop (in logical pixels) at the given scale."""
        self.runtime = runtime
        config = os.path.join(runtime, "sway.conf")
        with open(config, "w") as f:
            f.write(SWAY_CONFIG.format(width=1600 * scale, height=900 * scale, scale=scale,
                                       window_width=WIDTH, window_height=HEIGHT))
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK")}
        self.env.update(XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                        WLR_LIBINPUT_NO_DEVICES="1")
        self.log = open(os.path.join(runtime, "sway.log"), "wb")
        self.proc = subprocess.Popen(["sway", "--config", config], env=self.env, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            sockets = glob.glob(os.path.join(runtime, "sway-ipc.*.sock"))
            displays = [p for p in glob.glob(os.path.join(runtime, "wayland-*")) if not p.endswith(".lock")]
            if sockets and displays:
                self.env.update(SWAYSOCK=sockets[0], WAYLAND_DISPLAY=os.path.basename(displays[0]))
                # A keyboard on the seat for the whole session, as a desktop
                # has: without one the seat gains a keyboard only while each
                # wtype call runs, and its keys can arrive before the game has
                # bound that keyboard.
                self.keyboard = subprocess.Popen(["wtype", "-s", "3600000"], env=self.env,
                                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(0.2)
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        self.close()
        raise RuntimeError("sway did not start: " + open(os.path.join(runtime, "sway.log"), "rb").read()[-2000:].decode())

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, timeout=20)

    def close(self):
        if getattr(self, "keyboard", None) and self.keyboard.poll() is None:
            self.keyboard.kill()
            self.keyboard.wait()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


@unittest.skipUnless(all(shutil.which(t) for t in TOOLS) and (glfw_version() or (0, 0)) >= (3, 4),
                     "skipped: the Wayland test needs GLFW 3.4 and sway, grim and wtype (Debian 13)")
class Wayland(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="skyhop-wayland-")
        shutil.copytree(ASSETS, os.path.join(self.workdir, "assets"))
        runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(runtime, 0o700)
        self.sway = Sway(runtime)
        self.game = None
        self.flapper = None

    def tearDown(self):
        self.end_game()
        self.sway.close()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def end_game(self):
        if self.flapper and self.flapper.poll() is None:
            self.flapper.kill()
            self.flapper.wait()
        self.flapper = None
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()

    def new_desktop(self, scale):
        """A fresh compositor whose output has this scale."""
        self.end_game()
        self.sway.close()
        runtime = os.path.join(self.workdir, f"runtime-{scale}")
        os.mkdir(runtime, 0o700)
        self.sway = Sway(runtime, scale)

    # ---- The game --------------------------------------------------------------
    def start(self, flap_ms=None):
        """Starts the game; with flap_ms, space presses come that many ms
        apart from its first frames on (see flap_steadily)."""
        env = dict(self.sway.env, MESA_GL_VERSION_OVERRIDE="3.3", MESA_GLSL_VERSION_OVERRIDE="330")
        env.pop("SWAYSOCK", None)
        self.stdout_path = os.path.join(self.workdir, "stdout.txt")
        self.stderr_path = os.path.join(self.workdir, "stderr.txt")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.game = subprocess.Popen([GAME], cwd=self.workdir, env=env, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err)
        self.wait_for(lambda: self.window_size() == (WIDTH, HEIGHT), "the window never floated at 1280x720")
        self.wait_for(lambda: self.stdout().count(b"\n") >= 3, "no frames came")
        if flap_ms:
            self.flap_steadily(flap_ms)
        # The first frames may still be on their way to the screen.
        shown = []
        self.wait_for(lambda: sky_share(shown.append(self.screenshot()) or shown[-1]) > 0.5,
                      "the picture never showed the sky")
        return shown[-1]

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def describe(self):
        with open(self.stderr_path, "rb") as f:
            err = f.read()[-1500:]
        return f"status {self.game.poll()}, stdout {self.stdout()[:200]!r}, stderr {err!r}"

    def wait_for(self, condition, message, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            self.assertIsNone(self.game.poll(), "the game ended: " + self.describe())
            time.sleep(0.05)
        self.fail(message + ": " + self.describe())

    def window_size(self):
        tree = self.sway.run("swaymsg", "-t", "get_tree", "-r")
        if tree.returncode != 0:
            return None
        stack = [json.loads(tree.stdout)]
        while stack:
            node = stack.pop()
            if node.get("name") == "Why":
                return node["rect"]["width"], node["rect"]["height"]
            stack += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def frame_lines(self):
        return self.stdout().count(b"\n") - 1

    def screenshot(self):
        """The window's picture, at the output's scale (2560x1440 at scale 2)."""
        path = os.path.join(self.workdir, "shot.png")
        shot = self.sway.run("grim", "-g", f"0,0 {WIDTH}x{HEIGHT}", path)
        self.assertEqual(shot.returncode, 0, shot.stderr)
        return ArrayPicture(np.ascontiguousarray(read_png(path)))

    def keys(self, names):
        """Presses and releases each key in turn, through wtype.

        wtype sends its own keymap and gives each key it sends the next key
        code, counting from 1; GLFW ignores the keymap and reads key codes as
        Linux input codes, where 57 is the space bar. So the space bar is
        sent as the 57th key of one call, after OTHER_KEYS (which GLFW reads
        as Escape, the digit row, letters, Return, the modifiers...)."""
        command = ["wtype"]
        for name in names:
            command += ["-k", name]
        sent = self.sway.run(*command)
        self.assertEqual(sent.returncode, 0, sent.stderr)

    def flap_steadily(self, period_ms):
        """Space presses every period_ms from one wtype call in the
        background. At STEADY_FLAP_MS, wherever the first frames left the
        aircraft, it climbs through a tower's height, and a column passing
        meanwhile ends the round. Left alone, a slow start (its tail is the
        first frame's time) can let the first column pass before the
        aircraft gets there, and the aircraft then falls below the second's
        lower tower, never to crash. Presses from before the first frame would all be taken in
        that long first step, which could lift it clear over the towers."""
        command = ["wtype"]
        for name in OTHER_KEYS:
            command += ["-k", name]
        command += ["-k", "space"]
        for _ in range(STEADY_FLAPS):
            command += ["-s", str(period_ms), "-k", "space"]
        self.flapper = subprocess.Popen(command, env=self.sway.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def close_and_wait(self):
        closed = self.sway.run("swaymsg", '[title="^Why$"] kill')
        self.assertEqual(closed.returncode, 0, closed.stderr)
        return self.game.wait(timeout=10)

    # ---- Cases -----------------------------------------------------------------
    def test_plays_as_a_wayland_client_and_closes_on_request(self):
        # Flaps at the hovering pace from the first frames keep the aircraft
        # in view, after a crash too (the towers stand still, flaps still
        # lift it).
        picture = self.start(flap_ms=round(HOVER_PERIOD * 1000))
        if not aircraft_rows(picture):
            picture = self.screenshot()
        self.assertGreater(sky_share(picture), 0.5, "not mostly sky")
        self.assertTrue(aircraft_rows(picture), "no aircraft near the middle")
        towers = [r for y in (4, HEIGHT - 4) for r in runs(picture, y, lambda p: not is_sky(p))]
        self.assertTrue(towers, "no tower at the top or bottom of the picture")

        # Space lifts it: a later picture shows it higher than an earlier
        # one, which a falling aircraft never is. Pictures in order tell it
        # however slow grim is on a busy machine; one press and a picture
        # 0.2 s later did not.
        rows = []
        deadline = time.monotonic() + LIFT_SEEN_WITHIN
        while time.monotonic() < deadline and climb(rows) <= CLIMB_SEEN:
            seen = aircraft_rows(self.screenshot())
            if seen:
                rows.append(sum(seen) / len(seen))
        self.flapper.kill()
        self.assertGreater(climb(rows), CLIMB_SEEN, f"space did not lift it: mean rows {rows}")

        self.assertEqual(self.close_and_wait(), 0, self.describe())
        self.assertRegex(self.stdout(), FRAMES)

    def test_other_keys_do_not_flap_and_without_input_it_crashes(self):
        self.start()
        for _ in range(3):
            self.keys(OTHER_KEYS)
            time.sleep(HOVER_PERIOD)
        picture = self.screenshot()
        self.assertFalse(aircraft_rows(picture), "the aircraft stayed up without a space press")
        deadline = time.monotonic() + 6
        while time.monotonic() < deadline and letter_pixels(picture) == 0:
            time.sleep(0.2)
            picture = self.screenshot()
        self.assertGreater(letter_pixels(picture), 200, "no game-over overlay")
        self.assertEqual(self.close_and_wait(), 0, self.describe())
        self.assertRegex(self.stdout(), FRAMES)

    def test_a_scaled_screen_shows_the_whole_picture_sharp(self):
        # At scale 2 the window's 1280x720 are 2560x1440 pixels: the picture
        # covers them all, the crash text in the middle, not a quarter of it
        # in the lower left corner.
        for scale in (1, 2):
            with self.subTest(scale=scale):
                self.new_desktop(scale)
                self.start(flap_ms=STEADY_FLAP_MS)
                deadline = time.monotonic() + CLIMB_TO_A_TOWER
                while time.monotonic() < deadline and not letter_mask(self.screenshot()).any():
                    time.sleep(0.2)
                self.flapper.kill()
                time.sleep(1.5)  # the crash's shake dies down
                picture = self.screenshot()
                self.assertEqual((picture.width, picture.height), (WIDTH * scale, HEIGHT * scale))
                letters = np.argwhere(letter_mask(picture))
                self.assertGreater(len(letters), 200 * scale * scale, "no crash text")
                centre_row, centre_column = letters.mean(axis=0)
                print(f"scale {scale}: crash text centred at ({centre_column:.0f}, {centre_row:.0f}) "
                      f"of {picture.width}x{picture.height}")
                self.assertLess(abs(centre_column - picture.width / 2), picture.width / 20,
                                f"the text's centre is at column {centre_column:.0f} of {picture.width}")
                self.assertLess(abs(centre_row - picture.height / 2), picture.height / 10,
                                f"the text's centre is at row {centre_row:.0f} of {picture.height}")
                below, right = letters[:, 0] >= picture.height / 2, letters[:, 1] >= picture.width / 2
                quadrants = [int(np.sum(b & r)) for b in (~below, below) for r in (~right, right)]
                self.assertTrue(all(quadrants), f"letter pixels by quadrant: {quadrants}")
                self.assertEqual(self.close_and_wait(), 0, self.describe())

    def test_on_another_workspace_it_runs_on_and_a_close_ends_it(self):
        # A hidden window gets no frame callbacks from the compositor; the
        # game must neither stop nor miss a close request meanwhile.
        self.start()
        moved = self.sway.run("swaymsg", '[title="^Why$"] move to workspace 2')
        self.assertEqual(moved.returncode, 0, moved.stderr)
        time.sleep(0.5)
        before = self.frame_lines()
        time.sleep(2.0)
        hidden = self.frame_lines() - before
        print(f"hidden: {hidden} frame lines in 2 s")
        self.assertGreater(hidden, HIDDEN_FRAMES, "frames stopped while hidden")
        asked = time.monotonic()
        closed = self.sway.run("swaymsg", '[title="^Why$"] kill')
        self.assertEqual(closed.returncode, 0, closed.stderr)
        status = self.game.wait(timeout=10)
        took = time.monotonic() - asked
        self.assertEqual(status, 0, self.describe())
        print(f"hidden: closed {took:.2f} s after the request")
        self.assertLess(took, 1.0, f"the close took {took:.2f} s")
        self.assertRegex(self.stdout(), FRAMES)


if __name__ == "__main__":
    unittest.main()
