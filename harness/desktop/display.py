"""Displays for the game: a private X server on a display number it picks
itself (Xvfb, where Mesa's llvmpipe does the GL), or one where no server
answers; and the game's environment on a display."""
import os
import subprocess

from Xlib import display as xdisplay


class Xvfb:
    """A private X server, with an Xlib connection to it (x)."""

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
    if "SKYHOP_GAME_LD_PRELOAD" in env:  # for the game alone, not the program driving it
        env["LD_PRELOAD"] = env["SKYHOP_GAME_LD_PRELOAD"]
    if extra:
        env.update(extra)
    return env
