"""The sounds are really played: a private PulseAudio server with a null
sink stands in for the sound card, its monitor is recorded, and the
recording is searched for the game's own WAV files."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import wave

import numpy as np

from harness import ASSETS, GameTestCase, letter_pixels

RATE = 44100  # the rate of the game's WAV files and the null sink: no resampling
ATTACK = 0.25    # seconds of each sound's start that are looked for
# Normalised correlation that counts as "this sound is in there": alone a
# sound scores 0.7 to 0.9; fully overlapped by the explosion, about 0.55.
# Sounds that were not played score 0.2 or less.
FOUND = 0.4
NOT_FOUND = 0.3


def load_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1 and w.getframerate() == RATE
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)


def best_match(signal, template):
    """Highest normalised cross-correlation of template anywhere in signal,
    and the time in seconds where it is."""
    m = len(template)
    if len(signal) < m:
        return 0.0, 0.0
    n = 1 << int(np.ceil(np.log2(len(signal) + m)))
    numerator = np.fft.irfft(np.fft.rfft(signal, n) * np.conj(np.fft.rfft(template, n)), n)[: len(signal) - m + 1]
    energy = np.concatenate(([0.0], np.cumsum(signal ** 2)))
    window = np.sqrt(np.maximum(energy[m:] - energy[:-m], 1e-9))
    ncc = numerator / (window * np.linalg.norm(template))
    k = int(np.argmax(ncc))
    return float(ncc[k]), k / RATE


class PulseServer:
    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="skyhop-pulse-")
        self.env = {"XDG_RUNTIME_DIR": self.runtime, "PULSE_SERVER": f"unix:{self.runtime}/pulse/native"}
        if not self.start():
            self.close()
            raise unittest.SkipTest("skipped: no PulseAudio server could be started here "
                                    "(install pulseaudio and pulseaudio-utils), so no sound can be heard")

    def start(self):
        """Starts the server on this object's socket; True once it answers."""
        env = dict(os.environ, **self.env)
        self.proc = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
             "--load=module-null-sink", "--load=module-native-protocol-unix"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.1)
        return False

    def kill(self):
        """The server dies at once, as in a crash: clients are not told."""
        self.proc.kill()
        self.proc.wait(timeout=10)

    def keep_running(self):
        """A silent stream into the sink: a null sink with no input stands
        idle and its monitor delivers nothing, which would cut the recording."""
        self.silence = subprocess.Popen(["pacat", "--playback", "--raw", "--format=s16le", f"--rate={RATE}",
                                         "--channels=1", "--latency-msec=20", "/dev/zero"],
                                        env=dict(os.environ, **self.env), stderr=subprocess.DEVNULL)

    def record(self, path):
        # Small fragments: parec hands over what it has heard as it goes, so
        # ending it loses at most a few milliseconds.
        return subprocess.Popen(["parec", "-d", "null.monitor", "--format=s16le", f"--rate={RATE}",
                                 "--channels=1", "--raw", "--latency-msec=20", path],
                                env=dict(os.environ, **self.env), stderr=subprocess.DEVNULL)

    def close(self):
        if getattr(self, "silence", None) and self.silence.poll() is None:
            self.silence.terminate()
            self.silence.wait(timeout=10)
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        shutil.rmtree(self.runtime, ignore_errors=True)


class Heard(GameTestCase):
    def setUp(self):
        if shutil.which("pulseaudio") is None or shutil.which("parec") is None:
            raise unittest.SkipTest("skipped: pulseaudio or parec is not installed, so no sound can be heard")
        super().setUp()
        self.pulse = PulseServer()

    def tearDown(self):
        super().tearDown()
        self.pulse.close()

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
        def fall(game):
            # Without input it falls into a tower within a few seconds.
            deadline = time.monotonic() + 8
            while time.monotonic() < deadline and letter_pixels(game.screenshot()) == 0:
                time.sleep(0.2)
            time.sleep(2.0)  # let the explosion play out

        found = self.scores(self.record_run(fall))
        self.assertGreater(found["explosion"], FOUND)
        self.assertLess(found["jump"], NOT_FOUND)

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
