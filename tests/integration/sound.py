"""Hearing the game: a private PulseAudio server with a null sink whose
monitor is recorded, and finding the game's sounds in a recording."""
import os
import shutil
import subprocess
import tempfile
import unittest
import wave

from desktop.game import wait_while_running


def pulse_server(test, why, tools=("pulseaudio", "pactl")):
    """A private PulseAudio server for the test, closed after it (after its
    tearDown); the test is skipped, saying why it needs one, where there is
    none."""
    if any(shutil.which(tool) is None for tool in tools):
        raise unittest.SkipTest(f"skipped: {' or '.join(tools)} is not installed, so {why}")
    server = PulseServer()
    test.addCleanup(server.close)
    return server


RATE = 44100  # the rate of the game's WAV files and the null sink: no resampling
ATTACK = 0.25    # seconds of each sound's start that are looked for
# Normalised correlation that counts as "this sound is in there": alone a
# sound scores 0.7 to 0.9; fully overlapped by the explosion, about 0.55.
# Sounds that were not played score 0.2 or less.
FOUND = 0.4
NOT_FOUND = 0.3


def load_wav(path):
    import numpy as np
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1 and w.getframerate() == RATE
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)


def best_match(signal, template):
    """Highest normalised cross-correlation of template anywhere in signal,
    and the time in seconds where it is."""
    import numpy as np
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
        return wait_while_running(self.proc, lambda: subprocess.run(
            ["pactl", "info"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0, 10.0)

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
