"""One run of the real program in a scratch folder, on a display: its
process, its output and, on X, its window (a real WM_DELETE_WINDOW close
request, real key events through XTEST, screenshots read back)."""
import re
import subprocess
import time

from Xlib import X, protocol, XK
from Xlib.ext import xtest

from .display import NoDisplay, game_env
from .paths import GAME
from .pictures import AIRCRAFT_BAND, Picture

EXTENTS_LINE = b"5.506666 -1.000000 -8.239090 7.000000\n"
# A run's whole standard output: the extents line, then a line a frame.
USUAL_STDOUT = re.compile(re.escape(EXTENTS_LINE) + rb"(?:[01]\n)*\Z")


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


class Game:
    """One run of the real program in a scratch folder, on a display. The
    window methods need an Xvfb."""

    def __init__(self, display, workdir, env=None, command=None):
        self.display = display or NoDisplay()
        self.workdir = workdir
        self.stdout_path = workdir + "/stdout.txt"
        self.stderr_path = workdir + "/stderr.txt"
        self._out = open(self.stdout_path, "wb")
        self._err = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen(command or [GAME], cwd=workdir, env=game_env(self.display, env),
                                     stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err)
        self.window = None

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
        # The game flushes each frame's line as it prints it.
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
        x: another connection to the same X server, for another thread or
        process (an Xlib connection is not to be shared between them)."""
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
        """The window's pixels as a Picture. band: only the middle band
        where the aircraft flies (aircraft_rows reads it the same), a
        quarter of the bytes: reading a whole window back took up to 0.45 s
        on a busy machine, longer than the aircraft stays in view untended."""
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
