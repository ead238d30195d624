"""Playing the real program: falling, flapping with the space bar, crashing."""
import time
import unittest

from desktop.flying import HOVER_PERIOD
from desktop.game import EXTENTS_LINE
from desktop.pictures import aircraft_rows, letter_pixels

from case import GameTestCase


class Flight(GameTestCase):
    def test_flown_into_a_tower_the_round_ends_and_runs_on_until_closed(self):
        game = self.start_and_show(frames=1)
        self.crash(game)
        time.sleep(1.0)  # the crashed state runs on until the window closes
        self.assertGreater(letter_pixels(game.screenshot()), 200, "no game-over overlay")
        self.assertEqual(game.close_and_wait(), 0)
        self.assertTrue(game.stdout().startswith(EXTENTS_LINE))

    def test_space_presses_lift_the_aircraft(self):
        game = self.start_and_show(frames=2)
        self.assert_space_lifts(game)
        self.assertEqual(game.close_and_wait(), 0)

    def test_only_a_space_press_flaps(self):
        cases = [
            ("space", ["space"], True),
            ("space with shift held", ["Shift_L", "space"], True),
            ("another key", ["a"], False),
            ("return", ["Return"], False),
        ]
        for name, keys, flaps in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                game = self.start_and_show(frames=2)
                for _ in range(3):
                    game.press_keys(keys)
                    time.sleep(HOVER_PERIOD)
                # A tower standing still after a crash can hide a hovering
                # aircraft for a moment: look a few times, still pressing.
                visible = False
                for _ in range(3):
                    visible = visible or bool(aircraft_rows(game.screenshot()))
                    game.press_keys(keys)
                    time.sleep(HOVER_PERIOD)
                self.assertEqual(visible, flaps)
                self.assertEqual(game.close_and_wait(), 0)


if __name__ == "__main__":
    unittest.main()
