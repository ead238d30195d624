"""Runs the real skyhop the way a player meets it: the one set of helpers of
the integration tests.

Each test gets its own display (an Xvfb by default, where Mesa's llvmpipe
does the GL; the Wayland test brings its own compositor) and a scratch
working directory holding a copy of assets/ (changed per case). Game runs
the program there and reads its output; on X it also talks to the window:
a real WM_DELETE_WINDOW close request, real key events (XTEST) and
screenshots read back from the window. Picture reads a screenshot, from X or
from a PNG.
"""
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest
import wave

from Xlib import X, display as xdisplay, protocol, XK
from Xlib.ext import xtest

SOURCE_DIR = os.environ.get("SKYHOP_SOURCE_DIR",
                            os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
GAME = os.environ.get("SKYHOP_BIN", os.path.join(SOURCE_DIR, "build", "skyhop"))
BUILD = os.environ.get("SKYHOP_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
ASSETS = os.path.join(SOURCE_DIR, "assets")

WIDTH, HEIGHT = 1280, 720
SKY = (0.445, 0.717, 0.867)
SKY_RGB = tuple(round(c * 255) for c in SKY)
EXTENTS_LINE = b"5.506666 -1.000000 -8.239090 7.000000\n"
# A run's whole standard output: the extents line, then a line a frame.
USUAL_STDOUT = re.compile(re.escape(EXTENTS_LINE) + rb"(?:[01]\n)*\Z")


def project_version():
    """The version CMake gave the build (its version.txt)."""
    with open(os.path.join(BUILD, "version.txt")) as f:
        return f.read().strip()


def install(prefix):
    """The build installed into a scratch prefix, as a packager installs it."""
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)


def desktop_entry(prefix, name=None):
    """A menu entry installed under prefix, the only one or the one named:
    (its file's name without .desktop, its [Desktop Entry] keys)."""
    folder = os.path.join(prefix, "share", "applications")
    names = [n for n in os.listdir(folder) if n.endswith(".desktop")] if name is None else [name + ".desktop"]
    assert len(names) == 1, f"menu entries installed: {names}"
    keys, group = {}, None
    with open(os.path.join(folder, names[0])) as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key] = value
    return names[0][: -len(".desktop")], keys


def wait_while_running(proc, condition, timeout, step=0.05):
    """Waits until condition() holds, while the process runs: True then;
    False once the process has ended or the time is up."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        if proc.poll() is not None:
            return False
        time.sleep(step)
    return False


def pulse_server(test, why, tools=("pulseaudio", "pactl")):
    """A private PulseAudio server for the test, closed after it (after its
    tearDown); the test is skipped, saying why it needs one, where there is
    none."""
    if any(shutil.which(tool) is None for tool in tools):
        raise unittest.SkipTest(f"skipped: {' or '.join(tools)} is not installed, so {why}")
    server = PulseServer()
    test.addCleanup(server.close)
    return server


class Xvfb:
    """A private X server on a display number it picks itself, with an Xlib
    connection to it (x)."""

    def __init__(self, width=1600, height=900):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.x = xdisplay.Display(self.name)

    def variables(self):
        """What a program's environment needs to run on this display; None unsets."""
        return {"DISPLAY": self.name, "WAYLAND_DISPLAY": None}  # GLFW 3.4 would prefer Wayland

    def close(self):
        try:
            self.x.close()
        except Exception:
            pass
        self.proc.terminate()
        self.proc.wait(timeout=10)


class NoDisplay:
    """An X display where no server answers, for runs that end before a window."""

    name = ":999"

    def variables(self):
        return {"DISPLAY": self.name, "WAYLAND_DISPLAY": None}

    def close(self):
        pass


def game_env(display, extra=None):
    """The game's environment on a display (Xvfb, NoDisplay, or any object
    with variables())."""
    env = dict(os.environ)
    for name, value in display.variables().items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    # Offer exactly what a 3.3 driver offers, so nothing newer slips in.
    env["MESA_GL_VERSION_OVERRIDE"] = "3.3"
    env["MESA_GLSL_VERSION_OVERRIDE"] = "330"
    if "SKYHOP_GAME_LD_PRELOAD" in env:  # for the game alone, not this test runner
        env["LD_PRELOAD"] = env["SKYHOP_GAME_LD_PRELOAD"]
    if extra:
        env.update(extra)
    return env


class Game:
    """One run of the real program in a scratch folder, on a display. The
    window methods need an Xvfb."""

    def __init__(self, display, workdir, env=None, command=None):
        self.display = display or NoDisplay()
        self.workdir = workdir
        self.stdout_path = os.path.join(workdir, "stdout.txt")
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        self._out = open(self.stdout_path, "wb")
        self._err = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen(command or [GAME], cwd=workdir, env=game_env(self.display, env),
                                     stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err)
        self.window = None
        self.last_seen_low = True  # where fly() last saw the aircraft: it falls from the start
        self.last_press = 0.0

    # ---- Window (X) ------------------------------------------------------------
    def wait_window(self, timeout=20.0, title="Why"):
        """The game's top-level window once it is mapped, or None if the game ended."""
        x = self.display.x
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return None
            for w in x.screen().root.query_tree().children:
                try:
                    name = w.get_wm_name()
                    mapped = w.get_attributes().map_state == X.IsViewable
                except Exception:
                    continue
                if name == title and mapped:
                    self.window = w
                    return w
            time.sleep(0.05)
        return None

    def wait_frames(self, count, timeout=30.0):
        """Waits until the game has printed at least count frame lines."""
        return wait_while_running(self.proc, lambda: self.frame_lines() >= count, timeout)

    def frame_lines(self):
        # stdout goes to a file; the game's buffer reaches it in blocks.
        with open(self.stdout_path, "rb") as f:
            data = f.read()
        return max(0, data.count(b"\n") - 1)

    def request_close(self):
        """A real close request, as a window manager's close button sends."""
        x = self.display.x
        wm_protocols = x.intern_atom("WM_PROTOCOLS")
        wm_delete = x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=self.window, client_type=wm_protocols,
                                             data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        self.window.send_event(event, event_mask=X.NoEventMask)
        x.sync()

    def wm_class(self):
        """The window's WM_CLASS: (instance, class), as a dock matches it
        to a menu entry's StartupWMClass."""
        return self.window.get_wm_class()

    def window_icons(self):
        """The icons the window carries for docks and panels (_NET_WM_ICON):
        {size: its RGBA bytes, top row first}; {} without any."""
        x = self.display.x
        prop = self.window.get_full_property(x.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
        values, icons, at = (prop.value if prop else []), {}, 0
        while at + 2 <= len(values):
            width, height = values[at], values[at + 1]
            argb = values[at + 2: at + 2 + width * height]
            icons[width] = bytes(channel for pixel in argb
                                 for channel in ((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, pixel >> 24))
            at += 2 + width * height
        return icons

    def press_keys(self, keysyms, x=None):
        """Real key events through XTEST: press each in order, then release
        them in reverse (["Shift_L", "space"] is shift held with space).
        x: another connection to the same X server, for another thread (an
        Xlib connection is not to be shared between threads)."""
        x = x or self.display.x
        codes = [x.keysym_to_keycode(XK.string_to_keysym(k)) for k in keysyms]
        x.create_resource_object("window", self.window.id).set_input_focus(X.RevertToParent, X.CurrentTime)
        x.sync()
        for code in codes:
            xtest.fake_input(x, X.KeyPress, code)
            x.sync()
        time.sleep(0.03)
        for code in reversed(codes):
            xtest.fake_input(x, X.KeyRelease, code)
        x.sync()

    def press_space(self, x=None):
        self.press_keys(["space"], x)

    def resize(self, width, height):
        self.window.configure(width=width, height=height)
        self.display.x.sync()

    def screenshot(self, band=False):
        """The window's pixels as (width, height, rows of (r, g, b) bytes).
        band: only the middle band where the aircraft flies (aircraft_rows
        reads it the same), a quarter of the bytes: reading a whole window
        back took up to 0.45 s on a busy machine, longer than the aircraft
        stays in view untended."""
        geometry = self.window.get_geometry()
        x0, width = (geometry.width // 2 - AIRCRAFT_BAND, 2 * AIRCRAFT_BAND) if band else (0, geometry.width)
        image = self.window.get_image(x0, 0, width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        return Picture(width, geometry.height, image.data)

    # ---- End -------------------------------------------------------------------
    def wait(self, timeout=20.0):
        try:
            rc = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise AssertionError("the game did not end in time")
        self._out.close()
        self._err.close()
        return rc

    def close_and_wait(self):
        self.request_close()
        rc = self.wait()
        if rc != 0:  # show what went wrong (a sanitizer report, for one)
            with open(self.stderr_path, "rb") as f:
                print(f.read()[-3000:].decode(errors="replace"))
        return rc

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read()

    def describe(self):
        """How the run stands, for a failure's message."""
        return f"status {self.proc.poll()}, stdout {self.stdout()[:400]!r}, stderr ends {self.stderr()[-1500:]!r}"

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


# Where a pixel's red, green and blue bytes lie in a picture's data, and
# how many bytes a pixel takes.
BGRX = (2, 1, 0, 4)  # what X gives
RGB = (0, 1, 2, 3)  # what a PNG decodes to


class Picture:
    """A screenshot's pixels, read as RGB: from X (32-bit BGRX) or a PNG."""

    def __init__(self, width, height, data, layout=BGRX):
        self.width, self.height, self.data = width, height, bytes(data)
        self.red, self.green, self.blue, self.stride = layout

    @staticmethod
    def from_png(path):
        return Picture.from_array(read_png(path))

    @staticmethod
    def from_array(rgb):
        """From a numpy array of rows of RGB pixels."""
        height, width = rgb.shape[:2]
        return Picture(width, height, rgb.tobytes(), RGB)

    def pixel(self, x, y):
        i = (y * self.width + x) * self.stride
        return (self.data[i + self.red], self.data[i + self.green], self.data[i + self.blue])

    def array(self):
        """The pixels as a numpy array of rows of RGB."""
        import numpy as np  # only the tests that count pixels in bulk need it
        pixels = np.frombuffer(self.data, dtype=np.uint8).reshape(self.height, self.width, self.stride)
        return pixels[:, :, [self.red, self.green, self.blue]]

    def region(self, x0, y0, x1, y1, step=1):
        for y in range(y0, y1, step):
            for x in range(x0, x1, step):
                yield self.pixel(x, y)

    def save_png(self, path):
        """Writes the picture as PNG through ImageMagick (PPM in between)."""
        rgb = bytearray()
        for y in range(self.height):
            for x in range(self.width):
                rgb += bytes(self.pixel(x, y))
        ppm = path + ".ppm"
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(rgb))
        subprocess.run(["convert", ppm, "-strip", path], check=True)
        os.remove(ppm)


def read_png(path):
    """A PNG file as a numpy array of rows of RGB pixels (through ImageMagick)."""
    import numpy as np
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    # Exactly one whitespace byte ends the header: the first pixel may itself be a space or newline.
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    assert header, ppm[:20]
    width, height = int(header.group(1)), int(header.group(2))
    return np.frombuffer(ppm, dtype=np.uint8, offset=header.end()).reshape(height, width, 3)


def is_sky(rgb, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, SKY_RGB))


def sky_share(picture, step=8):
    """How much of the picture is the clear colour."""
    pixels = list(picture.region(0, 0, picture.width, picture.height, step))
    return sum(1 for p in pixels if is_sky(p)) / len(pixels)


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

        self.assertTrue(while_pressing(game, CLIMB_PERIOD, seconds, look, band=True),
                        f"no climb seen while space was pressed; mean rows seen {seen}")

    def crash(self, game):
        """The round ended by a certain crash (crash below)."""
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


# ---- What is on screen ---------------------------------------------------------

LETTER_RGB = (255, 214, 46)  # the overlay's letter colour


def is_aircraft(rgb):
    r, g, b = rgb
    return r > 110 and r > 2 * g and r > 2 * b


def is_letter(rgb, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, LETTER_RGB))


AIRCRAFT_BAND = 160  # px each side of the middle: the aircraft, tilted or not


def aircraft_rows(picture, step=2):
    """Screen rows (top = 0) where aircraft-red pixels are, over the middle band."""
    rows = []
    for y in range(0, picture.height, step):
        for x in range(picture.width // 2 - AIRCRAFT_BAND, picture.width // 2 + AIRCRAFT_BAND, step):
            if is_aircraft(picture.pixel(x, y)):
                rows.append(y)
                break
    return rows


def letter_pixels(picture, step=4):
    return sum(1 for p in picture.region(0, 0, picture.width, picture.height, step) if is_letter(p))


# A flap gives 30 units/s up against 65 units/s^2 of gravity: pressing every
# 0.85 s keeps the aircraft hovering near the middle of the screen, while
# without flaps it falls out of view in about a second.
HOVER_PERIOD = 0.85
# Pressing every 0.1 s climbs at about 27 units a second: through an upper
# tower's height (53 units) in about 2 s, which always holds a whole pass of
# a column (0.6 s, one every 1.25 s). So the crash is certain, whatever the
# start-up left and whatever frame rate a busy machine gives (the rules'
# unit test Round.APressEveryTenthOfASecondAlwaysEndsTheRoundInAnUpperTower);
# without input it is not: a free fall can pass between two columns.
CLIMB_PERIOD = 0.1
CRASH_WITHIN = 20.0  # s
SHAKE_DIES = 3.0  # s: down to a pixel or two
# s of game time after a climbing crash, and so of ours, until the aircraft
# is below the picture: the last presses carry it at most 30 units up, and
# it falls the 59 units from there to below the picture in 1.35 s.
FALLS_BELOW = 2.5


def pressing(game, period):
    """Space pressed every period on a thread of its own, from now until the
    stop it gives is called: looking at a picture can take longer than a
    period on a busy machine, and presses that wait for it lose their pace."""
    stop = threading.Event()

    def keep_pressing():
        x = xdisplay.Display(game.display.name)  # an Xlib connection is one thread's
        try:
            start = time.monotonic()
            presses = 0
            while not stop.is_set():
                game.press_space(x)
                presses += 1
                stop.wait(max(0.0, start + presses * period - time.monotonic()))
        finally:
            x.close()

    presser = threading.Thread(target=keep_pressing)
    presser.start()

    def stopped():
        stop.set()
        presser.join()
    return stopped


def while_pressing(game, period, seconds, each_picture, band=False):
    """Space pressed every period for a while, every screenshot taken
    meanwhile handed to each_picture(picture); stops early when it returns
    True, and says whether it did."""
    stop = pressing(game, period)
    try:
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if each_picture(game.screenshot(band)):
                return True
        return False
    finally:
        stop()


FLY_PRESS_GAP = 0.35  # s: a press climbs for 0.46 s


def fly(game, seconds, each_picture=None, band=True):
    """Keeps the aircraft about the middle of the picture, as a player
    would: space pressed when it is seen below the middle, or is out of
    sight and was last seen low (or never seen: it falls from the start),
    at most every FLY_PRESS_GAP. A fixed pace drifts, and a long frame on a
    busy machine drops the aircraft out of the picture, where a fixed pace
    leaves it. Every picture goes to each_picture, if given, which ends the
    flight early by returning True; says whether it did."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        picture = game.screenshot(band)
        rows = aircraft_rows(picture)
        if rows:
            game.last_seen_low = sum(rows) / len(rows) > picture.height // 2
        if game.last_seen_low and time.monotonic() >= game.last_press + FLY_PRESS_GAP:
            game.press_space()
            game.last_press = time.monotonic()
        if each_picture and each_picture(picture):
            return True
        time.sleep(0.02)
    return False


def crash(game, timeout=CRASH_WITHIN):
    """Climbs into a tower (space at CLIMB_PERIOD) until the game-over text
    shows; True once it has."""
    stop = pressing(game, CLIMB_PERIOD)
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if letter_pixels(game.screenshot()) > 0:
                return True
        return False
    finally:
        stop()


# Whether presses made the aircraft climb, told from pictures in order (the
# frame that first shows a flap can come late on a busy machine): falling,
# a later picture never shows it higher than an earlier one. A climb shows
# it about 70 px higher at its top than just before the flap; the crash's
# camera shake moves the picture by at most 22 px.
CLIMB_SEEN = 30  # px


def climb(rows):
    """The most a later row lies above an earlier one (rows grow downwards)."""
    best, lowest = 0.0, None
    for row in rows:
        if lowest is not None:
            best = max(best, lowest - row)
        lowest = row if lowest is None else max(lowest, row)
    return best


def runs(picture, y, keep):
    """Horizontal runs [x0, x1) of row y whose pixels satisfy keep(rgb)."""
    out, start = [], None
    for x in range(picture.width):
        k = keep(picture.pixel(x, y))
        if k and start is None:
            start = x
        elif not k and start is not None:
            out.append((start, x))
            start = None
    if start is not None:
        out.append((start, picture.width))
    return out


# ---- What is heard ---------------------------------------------------------------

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
