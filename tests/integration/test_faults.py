"""Faults the game must survive: the sound server going away, frozen or
missing, sound files broken while the game runs, and the X server dying."""
import os
import signal
import struct
import threading
import time
import unittest

import numpy as np

from desktop.flying import fly
from desktop.game import USUAL_STDOUT
from desktop.paths import ASSETS

from case import GameTestCase
from sound import ATTACK, FOUND, RATE, best_match, load_wav, pulse_server

# A close request ends the game as fast as a close with a sound server in
# good health, measured in the same test, plus at most the second the game
# gives its audio shutdown (audioShutdownBound in src/audio/shutdown.h),
# whatever the sound server did; CLOSE_SLACK for a busy machine's spread.
AUDIO_SHUTDOWN_BOUND = 1.0
CLOSE_SLACK = 3
# Seconds until the game plays through a sound server that came back: it
# notices the loss after 1.5 s without samples asked for, then tries again
# every second.
SOUND_BACK_WITHIN = 2.5
SOUNDS = ("jump.wav", "explosion.wav", "near-miss.wav")
# The frames that show the game going on after a fault, as a share of the
# same game's frames before it, flown the same way: a stall gives none,
# while a busy machine slows both (this machine's software GL gave about 20
# a second idle, 11 beside two busy processes and 4 under heavier load).
PACE_SHARE = 0.2
PACE_SECONDS = 1.0


class FaultTestCase(GameTestCase):
    def start_measured(self, env=None):
        """The references first: a game started and closed as in good
        health, its close timed; then the game itself, its window shown and
        its pace measured while flown."""
        reference = self.start(env)
        self.assertIsNotNone(reference.wait_window(), reference.describe())
        self.assertTrue(reference.wait_frames(2), reference.describe())
        asked = time.monotonic()
        reference.request_close()
        self.assertEqual(reference.wait(timeout=20), 0, reference.describe())
        self.healthy_close = time.monotonic() - asked
        game = self.start(env)
        self.assertIsNotNone(game.wait_window(), game.describe())
        self.assertTrue(game.wait_frames(2), game.describe())
        self.pace = self.frames_flown(game, PACE_SECONDS) / PACE_SECONDS
        return game

    def frames_flown(self, game, seconds):
        before = game.frame_lines()
        fly(game, seconds)
        return game.frame_lines() - before

    def assert_frames_keep_coming(self, game, seconds=1.0):
        """Flown meanwhile, so that the jump is asked for and the aircraft stays in view."""
        frames = self.frames_flown(game, seconds)
        self.assertGreaterEqual(frames, PACE_SHARE * self.pace * seconds,
                                f"frames stopped: {frames} in {seconds} s against {self.pace:.1f} a second "
                                f"before; {game.describe()}")

    def assert_closes_in_time(self, game):
        start = time.monotonic()
        game.request_close()
        rc = game.wait(timeout=20)
        took = time.monotonic() - start
        self.assertEqual(rc, 0, game.describe())
        print(f"closed in {took:.2f} s; in good health {self.healthy_close:.2f} s")
        self.assertLessEqual(took, CLOSE_SLACK * self.healthy_close + AUDIO_SHUTDOWN_BOUND,
                             f"the close took {took:.2f} s, in good health {self.healthy_close:.2f} s")
        self.assertRegex(game.stdout(), USUAL_STDOUT)


class SoundServerFaults(FaultTestCase):
    def setUp(self):
        self.pulse = pulse_server(self, "there is no sound server to lose")
        super().setUp()

    def tearDown(self):
        super().tearDown()
        if self.pulse.proc.poll() is None:
            os.kill(self.pulse.proc.pid, signal.SIGCONT)  # a frozen one must hear the terminate
        self.pulse.close()  # at once: the broken-files case starts a server per subtest

    def start_with_sound(self):
        game = self.start_measured(env=self.pulse.env)
        game.press_space()  # a sound is playing or has played when the server goes
        return game

    def test_server_killed_mid_game(self):
        game = self.start_with_sound()
        self.pulse.kill()
        self.assert_frames_keep_coming(game)
        self.assert_space_lifts(game)
        self.assert_closes_in_time(game)

    def test_server_killed_and_started_again(self):
        # The sound comes back with the server: a flap is heard again.
        game = self.start_with_sound()
        self.pulse.kill()
        self.assert_frames_keep_coming(game, seconds=SOUND_BACK_WITHIN)  # the game has seen it go
        started = []
        restart = threading.Thread(target=lambda: started.append(self.pulse.start()))
        restart.start()
        while restart.is_alive():  # kept flying while the server comes up
            self.assert_frames_keep_coming(game)
        self.assertEqual(started, [True], "the sound server did not start again")
        self.assert_frames_keep_coming(game, seconds=SOUND_BACK_WITHIN)
        recording = os.path.join(self.workdir, "heard.raw")
        self.pulse.keep_running()
        recorder = self.pulse.record(recording)
        fly(game, 2.0)  # flaps; the null sink passes sound on with up to a second's delay
        recorder.terminate()
        recorder.wait(timeout=10)
        self.assert_frames_keep_coming(game)
        self.assert_space_lifts(game)
        self.assert_closes_in_time(game)
        with open(recording, "rb") as f:
            heard = np.frombuffer(f.read(), dtype="<i2").astype(np.float64)
        jump = load_wav(os.path.join(ASSETS, "sounds/jump.wav"))[: int(ATTACK * RATE)]
        score, _ = best_match(heard, jump)
        self.assertGreater(score, FOUND, "no jump heard after the sound server came back")

    def test_server_frozen_mid_game(self):
        # Still there but answering nothing: the audio library waits on it
        # at shutdown, and the game gives up on that wait.
        game = self.start_with_sound()
        os.kill(self.pulse.proc.pid, signal.SIGSTOP)
        self.assert_frames_keep_coming(game)
        self.assert_space_lifts(game)
        self.assert_closes_in_time(game)

    def test_sound_files_broken_mid_run(self):
        def deleted(path):
            os.remove(path)

        def garbage(path):
            with open(path, "wb") as f:
                f.write(bytes(range(256)) * 64)

        def lying_header(path):
            # A RIFF/WAVE header that promises a megabyte of samples, then ten bytes.
            fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
            with open(path, "wb") as f:
                f.write(b"RIFF" + struct.pack("<I", 36 + (1 << 20)) + b"WAVE"
                        + b"fmt " + struct.pack("<I", len(fmt)) + fmt
                        + b"data" + struct.pack("<I", 1 << 20) + bytes(10))

        def fifo(path):
            # Opening it for reading waits for a writer that never comes.
            os.remove(path)
            os.mkfifo(path)

        for name, breakit in [("deleted", deleted), ("garbage", garbage),
                              ("header claims more than there is", lying_header), ("fifo", fifo)]:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                game = self.start_with_sound()
                for sound in SOUNDS:
                    breakit(self.asset("sounds/" + sound))
                self.crash(game)  # jumps, then the explosion
                self.assert_frames_keep_coming(game)
                self.assert_closes_in_time(game)


class NoSoundServer(FaultTestCase):
    def test_plays_silently_without_a_server(self):
        nowhere = os.path.join(self.workdir, "no-such-server")
        game = self.start_measured(env={"PULSE_SERVER": f"unix:{nowhere}", "XDG_RUNTIME_DIR": self.workdir})
        self.assert_frames_keep_coming(game)
        self.assert_space_lifts(game)
        self.assert_closes_in_time(game)


class DisplayLost(FaultTestCase):
    def test_the_x_server_dies_under_the_game(self):
        # Xlib reports the broken connection on standard error and exits 1;
        # standard output holds only whole lines of the usual kind.
        game = self.start_and_show(frames=3)
        self.display.proc.kill()
        self.display.proc.wait(timeout=10)
        rc = game.wait(timeout=10)
        self.assertEqual(rc, 1)
        self.assertRegex(game.stdout(), USUAL_STDOUT)
        with open(game.stderr_path, "rb") as f:
            self.assertIn(b"X connection to", f.read())


if __name__ == "__main__":
    unittest.main()
