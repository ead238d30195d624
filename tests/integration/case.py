"""The integration tests' base: each test gets its own display (an Xvfb
by default, where Mesa's llvmpipe does the GL; the Wayland test brings its
own compositor) and a scratch working directory holding a copy of assets/
(changed per case), and the assertions several tests share. The game
itself is driven through the harness library (harness/desktop)."""
import os
import shutil
import tempfile
import time
import unittest

from desktop.display import NoDisplay, Xvfb
from desktop.flying import CLIMB, FALLS_BELOW, SHAKE_DIES, crash, fly
from desktop.game import Game
from desktop.paths import ASSETS, GAME
from desktop.pictures import CLIMB_SEEN, aircraft_rows, climb


class GameTestCase(unittest.TestCase):
    """A fresh display and scratch folder with a copy of the assets per test.
    The display is an Xvfb, none (needs_display False), or what
    open_display() gives (the Wayland test's compositor)."""

    needs_display = True

    def setUp(self):
        if not os.path.exists(GAME):
            self.fail(f"the game is not built: {GAME}")
        self.workdir = tempfile.mkdtemp(prefix="skyhop-test-")
        shutil.copytree(ASSETS, os.path.join(self.workdir, "assets"))
        self.games = []
        self.display = self.open_display()

    def open_display(self):
        return Xvfb() if self.needs_display else NoDisplay()

    def tearDown(self):
        for g in self.games:
            g.kill()
        self.display.close()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def asset(self, relative):
        return os.path.join(self.workdir, "assets", relative)

    def start(self, env=None):
        game = Game(self.display, self.workdir, env)
        self.games.append(game)
        return game

    def start_and_show(self, frames=3):
        """Starts the game and waits for its window and first frames."""
        game = self.start()
        self.assertIsNotNone(game.wait_window(), "the window never appeared: " + game.describe())
        self.assertTrue(game.wait_frames(frames), "no frames came: " + game.describe())
        return game

    def wait_for(self, game, condition, message, timeout=20.0):
        """Waits until condition() holds while the game runs; fails with message."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            self.assertIsNone(game.proc.poll(), "the game ended: " + game.describe())
            time.sleep(0.05)
        self.fail(message + ": " + game.describe())

    def assert_space_lifts(self, game, seconds=8.0):
        """Space presses make the aircraft climb: pressed at the climbing
        pace, it is seen higher in a later picture than in an earlier one,
        which a falling aircraft never is. It rises into view from wherever
        it is: a long frame on a busy machine (a second and more, while a
        sound server starts beside it) drops it far below the picture, and
        nothing flings it above."""
        seen = []

        def look(picture):
            rows = aircraft_rows(picture)
            if rows:
                seen.append(sum(rows) / len(rows))
            return climb(seen) > CLIMB_SEEN

        self.assertTrue(fly(game, seconds, look, goal=CLIMB),
                        f"no climb seen while space was pressed; mean rows seen {seen}")

    def crash(self, game):
        """The round ended by a certain crash (flying.crash)."""
        self.assertTrue(crash(game), "no game-over text while climbing into the towers: " + game.describe())

    def settle(self, game):
        """After crash: the aircraft fallen out through the bottom of the
        picture (through the gap into the lower tower, a second crash, and on
        inside it: no tower is left to meet), then SHAKE_DIES for that
        crash's shake. The climb can carry it over the top for a moment; by
        FALLS_BELOW after the crash it is below, wherever it was."""
        time.sleep(FALLS_BELOW)
        self.wait_for(game, lambda: not aircraft_rows(game.screenshot()), "the aircraft never fell away")
        time.sleep(SHAKE_DIES)

    def run_to_end(self, timeout=20.0):
        """Starts the game where start-up is expected to fail and waits for it."""
        game = self.start()
        return game.wait(timeout), game.stdout()
