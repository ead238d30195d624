"""The sounds are really played: a private PulseAudio server with a null
sink stands in for the sound card, its monitor is recorded, and the
recording is searched for the game's own WAV files."""
import os
import shutil
import time
import unittest

import numpy as np

from desktop.flying import crash
from desktop.paths import ASSETS

from case import GameTestCase
from sound import ATTACK, FOUND, NOT_FOUND, RATE, best_match, load_wav, pulse_server


class Heard(GameTestCase):
    def setUp(self):
        self.pulse = pulse_server(self, "no sound can be heard", ("pulseaudio", "pactl", "parec"))
        super().setUp()

    def record_run(self, play):
        """Records the sink while the game runs play(game); returns the samples."""
        recording = os.path.join(self.workdir, "heard.raw")
        self.pulse.keep_running()
        recorder = self.pulse.record(recording)
        try:
            # llvmpipe would take both cores; one is left for the sound threads,
            # whose underruns would otherwise cut holes into what is heard.
            game = self.start(env=dict(self.pulse.env, LP_NUM_THREADS="1"))
            self.assertIsNotNone(game.wait_window())
            self.assertTrue(game.wait_frames(2))
            play(game)
            self.assertEqual(game.close_and_wait(), 0)
        finally:
            time.sleep(1.5)  # what the sink still holds reaches the recorder
            recorder.terminate()
            recorder.wait(timeout=10)
        if os.environ.get("SKYHOP_KEEP_RECORDING"):
            shutil.copy(recording, os.environ["SKYHOP_KEEP_RECORDING"])
        with open(recording, "rb") as f:
            heard = np.frombuffer(f.read(), dtype="<i2").astype(np.float64)
        self.assertGreater(len(heard), RATE // 4, "the recording is empty")
        return heard

    def scores(self, heard):
        # Only each sound's start is looked for: a crash often brings a near
        # miss and further crashes whose sounds pile onto the explosion's tail.
        found = {}
        for name in ("jump", "explosion"):
            template = load_wav(os.path.join(ASSETS, f"sounds/{name}.wav"))[: int(ATTACK * RATE)]
            score, at = best_match(heard, template)
            print(f"{name}: correlation {score:.2f} at {at:.2f} s")
            found[name] = score
        return found

    def test_a_space_press_plays_the_jump(self):
        def flap_once(game):
            game.press_space()
            time.sleep(2.0)  # the null sink passes sound on with up to a second's delay

        # Whether it also flies into a tower meanwhile depends on where the
        # towers are; the crash test below checks the jump is not mistaken.
        found = self.scores(self.record_run(flap_once))
        self.assertGreater(found["jump"], FOUND)

    def test_a_crash_plays_the_explosion(self):
        def climb_into_a_tower(game):
            self.assertTrue(crash(game), "no crash while climbing into the towers")
            time.sleep(2.0)  # let the explosion play out

        heard = self.record_run(climb_into_a_tower)
        found = self.scores(heard)
        self.assertGreater(found["explosion"], FOUND)
        # Where the explosion is, the jumps pressed before it are not mistaken for it.
        explosion = load_wav(os.path.join(ASSETS, "sounds/explosion.wav"))[: int(ATTACK * RATE)]
        jump = load_wav(os.path.join(ASSETS, "sounds/jump.wav"))[: int(ATTACK * RATE)]
        _, at = best_match(heard, explosion)
        start = int(at * RATE)
        self.assertLess(best_match(heard[start: start + len(jump)], jump)[0], NOT_FOUND)

    def test_silence_before_any_sound_is_requested(self):
        # The recording chain itself adds nothing that looks like the game's sounds.
        recording = os.path.join(self.workdir, "quiet.raw")
        recorder = self.pulse.record(recording)
        time.sleep(1.5)
        recorder.terminate()
        recorder.wait(timeout=10)
        with open(recording, "rb") as f:
            heard = np.frombuffer(f.read(), dtype="<i2").astype(np.float64)
        self.assertEqual(np.abs(heard).max(initial=0), 0)


if __name__ == "__main__":
    unittest.main()
