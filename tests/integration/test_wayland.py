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

from desktop.course import HEIGHT, WIDTH
from desktop.flying import HOVER_PERIOD
from desktop.game import USUAL_STDOUT, Game
from desktop.pictures import (CLIMB_SEEN, LETTER_RGB, Picture, aircraft_rows, climb, is_sky, letter_pixels, runs, sky_share)

from case import GameTestCase
from install import desktop_entry, install

TOOLS = ("sway", "swaymsg", "grim", "wtype")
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
# A hidden window gets no frame callbacks; it runs at about the display's
# rate, as when visible, and stopped dead before. Its frames are counted
# over a while against the same window's while visible: a busy machine
# slows both.
PACE_SECONDS = 2.0
HIDDEN_PACE_SHARE = 0.25
# A close is seen at the top of the next frame, then the game shuts down as
# when visible: hidden, it may take a few times a visible close's time, and
# a few of its own frames more, never the compositor's leisure.
CLOSE_SLACK = 3
CLOSE_FRAMES = 5


def glfw_version():
    """(major, minor) of the GLFW the game runs with, from its shared library."""
    for path in glob.glob("/usr/lib/*/libglfw.so.3.*") + glob.glob("/usr/lib/libglfw.so.3.*"):
        m = re.search(r"libglfw\.so\.3\.(\d+)", path)
        if m:
            return 3, int(m.group(1))
    return None


def letter_mask(picture):
    """Where the crash text's letters are, pixel by pixel."""
    return np.all(np.abs(picture.array().astype(int) - LETTER_RGB) <= 12, axis=2)


class Sway:
    """sway's headless backend as the game's display: a 1600x900 desktop (in
    logical pixels) at a scale, with a keyboard on its seat."""

    def __init__(self, runtime, scale=1):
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

    def variables(self):
        """What the game's environment needs to run here: Wayland, no X."""
        return {"DISPLAY": None, "SWAYSOCK": None, "WAYLAND_DISPLAY": self.env["WAYLAND_DISPLAY"],
                "XDG_RUNTIME_DIR": self.runtime}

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
class Wayland(GameTestCase):
    def open_display(self):
        return self.new_sway(1)

    def setUp(self):
        self.flapper = None
        self.game = None
        super().setUp()

    def tearDown(self):
        self.stop_flapping()
        super().tearDown()

    def new_sway(self, scale):
        runtime = tempfile.mkdtemp(prefix=f"runtime-{scale}-", dir=self.workdir)
        return Sway(runtime, scale)

    def new_desktop(self, scale):
        """A fresh compositor whose output has this scale."""
        self.stop_flapping()
        for game in self.games:
            game.kill()
        self.display.close()
        self.display = self.new_sway(scale)

    def stop_flapping(self):
        if self.flapper and self.flapper.poll() is None:
            self.flapper.kill()
            self.flapper.wait()
        self.flapper = None

    # ---- The game --------------------------------------------------------------
    def start_on_desktop(self, flap_ms=None):
        """Starts the game; with flap_ms, space presses come that many ms
        apart from its first frames on (see flap_steadily). Gives the first
        picture that shows the sky."""
        self.game = self.start()
        self.wait_for(self.game, lambda: self.window_size() == (WIDTH, HEIGHT),
                      "the window never floated at 1280x720")
        self.wait_for(self.game, lambda: self.game.frame_lines() >= 2, "no frames came")
        if flap_ms:
            self.flap_steadily(flap_ms)
        # The first frames may still be on their way to the screen.
        shown = []
        self.wait_for(self.game, lambda: sky_share(shown.append(self.screenshot()) or shown[-1]) > 0.5,
                      "the picture never showed the sky")
        return shown[-1]

    def window(self):
        """The game's window as sway tells of it (swaymsg -t get_tree), or None."""
        tree = self.display.run("swaymsg", "-t", "get_tree", "-r")
        if tree.returncode != 0:
            return None
        stack = [json.loads(tree.stdout)]
        while stack:
            node = stack.pop()
            if node.get("name") == "Why":
                return node
            stack += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def window_size(self):
        node = self.window()
        return (node["rect"]["width"], node["rect"]["height"]) if node else None

    def screenshot(self):
        """The window's picture, at the output's scale (2560x1440 at scale 2)."""
        path = os.path.join(self.workdir, "shot.png")
        shot = self.display.run("grim", "-g", f"0,0 {WIDTH}x{HEIGHT}", path)
        self.assertEqual(shot.returncode, 0, shot.stderr)
        return Picture.from_png(path)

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
        sent = self.display.run(*command)
        self.assertEqual(sent.returncode, 0, sent.stderr)

    def flap_steadily(self, period_ms):
        """Space presses every period_ms from one wtype call in the
        background. At STEADY_FLAP_MS, wherever the first frames left the
        aircraft, it climbs through a tower's height, and a column passing
        meanwhile ends the round. Left alone, a slow start (its tail is the
        first frame's time) can let the first column pass before the
        aircraft gets there, and the aircraft then falls below the second's
        lower tower, never to crash. Presses from before the first frame
        would all be taken in that long first step, which could lift it
        clear over the towers."""
        command = ["wtype"]
        for name in OTHER_KEYS:
            command += ["-k", name]
        command += ["-k", "space"]
        for _ in range(STEADY_FLAPS):
            command += ["-s", str(period_ms), "-k", "space"]
        self.flapper = subprocess.Popen(command, env=self.display.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def close_and_wait(self):
        """A close request, as a window's close button sends; gives the status
        and how long the game took to end."""
        asked = time.monotonic()
        closed = self.display.run("swaymsg", '[title="^Why$"] kill')
        self.assertEqual(closed.returncode, 0, closed.stderr)
        status = self.game.wait(timeout=10)
        return status, time.monotonic() - asked

    def frames_in(self, seconds):
        """Frame lines printed over the next while."""
        before = self.game.frame_lines()
        time.sleep(seconds)
        return self.game.frame_lines() - before

    # ---- Cases -----------------------------------------------------------------
    def test_plays_as_a_wayland_client_and_closes_on_request(self):
        # Flaps at the hovering pace from the first frames keep the aircraft
        # in view, after a crash too (the towers stand still, flaps still
        # lift it).
        picture = self.start_on_desktop(flap_ms=round(HOVER_PERIOD * 1000))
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
        self.stop_flapping()
        self.assertGreater(climb(rows), CLIMB_SEEN, f"space did not lift it: mean rows {rows}")

        self.assertEqual(self.close_and_wait()[0], 0, self.game.describe())
        self.assertRegex(self.game.stdout(), USUAL_STDOUT)

    def test_other_keys_do_not_flap_and_space_flies_it_into_a_tower(self):
        self.start_on_desktop()
        for _ in range(3):
            self.keys(OTHER_KEYS)
            time.sleep(HOVER_PERIOD)
        picture = self.screenshot()
        self.assertFalse(aircraft_rows(picture), "the aircraft stayed up without a space press")
        # From far below, steady flaps climb back through a tower's height: a
        # certain crash (a free fall can pass between two columns).
        self.flap_steadily(STEADY_FLAP_MS)
        deadline = time.monotonic() + CLIMB_TO_A_TOWER
        while time.monotonic() < deadline and letter_pixels(picture) == 0:
            time.sleep(0.2)
            picture = self.screenshot()
        self.assertGreater(letter_pixels(picture), 200, "no game-over overlay")
        self.assertEqual(self.close_and_wait()[0], 0, self.game.describe())
        self.assertRegex(self.game.stdout(), USUAL_STDOUT)

    def test_a_scaled_screen_shows_the_whole_picture_sharp(self):
        # At scale 2 the window's 1280x720 are 2560x1440 pixels: the picture
        # covers them all, the crash text in the middle, not a quarter of it
        # in the lower left corner.
        for scale in (1, 2):
            with self.subTest(scale=scale):
                self.new_desktop(scale)
                self.start_on_desktop(flap_ms=STEADY_FLAP_MS)
                deadline = time.monotonic() + CLIMB_TO_A_TOWER
                while time.monotonic() < deadline and not letter_mask(self.screenshot()).any():
                    time.sleep(0.2)
                self.stop_flapping()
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
                self.assertEqual(self.close_and_wait()[0], 0, self.game.describe())

    def test_the_window_names_its_menu_entry(self):
        # A Wayland desktop ties a window to its menu entry by the app id,
        # which must be the installed entry's name.
        prefix = os.path.join(self.workdir, "prefix")
        install(prefix)
        name, _ = desktop_entry(prefix)
        self.game = Game(self.display, self.workdir, command=[os.path.join(prefix, "bin", "skyhop")])
        self.games.append(self.game)
        self.wait_for(self.game, lambda: self.window() is not None, "the window never came")
        node = self.window()
        print(f"app id {node.get('app_id')!r}, menu entry {name}.desktop")
        self.assertEqual(node.get("app_id"), name)
        self.assertEqual(node.get("name"), "Why")
        self.assertEqual(self.close_and_wait()[0], 0, self.game.describe())

    def test_on_another_workspace_it_runs_on_and_a_close_ends_it(self):
        # A hidden window gets no frame callbacks from the compositor; the
        # game must neither stop nor miss a close request meanwhile. Its pace
        # and its close are held against its own while visible, in this run.
        self.start_on_desktop()
        visible = self.frames_in(PACE_SECONDS)
        moved = self.display.run("swaymsg", '[title="^Why$"] move to workspace 2')
        self.assertEqual(moved.returncode, 0, moved.stderr)
        time.sleep(0.5)
        hidden = self.frames_in(PACE_SECONDS)
        status, hidden_close = self.close_and_wait()
        self.assertEqual(status, 0, self.game.describe())
        self.assertRegex(self.game.stdout(), USUAL_STDOUT)

        self.start_on_desktop()
        status, visible_close = self.close_and_wait()
        self.assertEqual(status, 0, self.game.describe())
        print(f"frames in {PACE_SECONDS:.0f} s: {visible} visible, {hidden} hidden; "
              f"closed {visible_close:.2f} s after the request visible, {hidden_close:.2f} s hidden")
        self.assertGreaterEqual(hidden, visible * HIDDEN_PACE_SHARE,
                                f"frames stopped while hidden: {hidden} against {visible} visible")
        hidden_frame = PACE_SECONDS / max(hidden, 1)
        self.assertLessEqual(hidden_close, CLOSE_SLACK * visible_close + CLOSE_FRAMES * hidden_frame,
                             f"the close took {hidden_close:.2f} s hidden, {visible_close:.2f} s visible")


if __name__ == "__main__":
    unittest.main()
