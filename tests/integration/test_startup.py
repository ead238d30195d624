"""Start-up and shutdown of the real program: output byte for byte, status."""
import os
import re
import subprocess
import tempfile
import time
import unittest

from desktop.display import NoDisplay, game_env
from desktop.game import EXTENTS_LINE
from desktop.paths import GAME

from case import GameTestCase

FRAME_LINES = re.compile(rb"(?:[01]\n)+")


def frames_only(rest):
    return FRAME_LINES.fullmatch(rest) is not None


class NormalRun(GameTestCase):
    def test_closed_after_a_few_seconds(self):
        game = self.start_and_show()
        time.sleep(2)
        self.assertEqual(game.close_and_wait(), 0)
        out = game.stdout()
        self.assertTrue(out.startswith(EXTENTS_LINE), out[:200])
        self.assertTrue(frames_only(out[len(EXTENTS_LINE):]), out[:200])

    def test_ten_seconds_keeps_printing_a_line_a_frame(self):
        game = self.start_and_show()
        counts = []
        for _ in range(5):
            time.sleep(2)
            counts.append(game.frame_lines())
        self.assertEqual(game.close_and_wait(), 0)
        # Every two-second window brings new frames, to the end.
        self.assertTrue(all(b > a for a, b in zip(counts, counts[1:])), counts)
        out = game.stdout()
        self.assertTrue(frames_only(out[len(EXTENTS_LINE):]))


class BrokenAssets(GameTestCase):
    """Models and the texture stop start-up with status 1 and exact messages."""

    def remove(self, relative):
        os.remove(self.asset(relative))

    def overwrite(self, relative, data):
        with open(self.asset(relative), "wb") as f:
            f.write(data)

    def test_cases(self):
        cases = [
            ("missing aircraft", lambda: self.remove("models/plane.rmdl"), b"model read fail\n"),
            ("invalid aircraft", lambda: self.overwrite("models/plane.rmdl", b"rmdl\0\0\0\0"),
             b"ERROR: RMDL file is invalid.\nmodel read fail\n"),
            ("truncated aircraft", lambda: self.overwrite("models/plane.rmdl", b"RMDL\x03\0\0\0" + b"\0" * 40),
             b"model read fail\n"),
            ("missing text", lambda: self.remove("models/text.rmdl"), EXTENTS_LINE + b"model read fail\n"),
            ("missing tower", lambda: self.remove("models/tower-antennaless.rmdl"),
             EXTENTS_LINE + b"model read fail\n"),
            ("missing texture", lambda: self.remove("textures/tower.png"), EXTENTS_LINE + b"texture load fail\n"),
            ("undecodable texture", lambda: self.overwrite("textures/tower.png", b"\x89PNG\r\n\x1a\nnot really"),
             EXTENTS_LINE + b"texture load fail\n"),
        ]
        for name, damage, expected in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                damage()
                status, out = self.run_to_end()
                self.assertEqual(out, expected)
                self.assertEqual(status, 1)


class BrokenShaders(GameTestCase):
    """A broken program is reported and start-up goes on to a normal run."""

    def run_closed(self):
        game = self.start_and_show()
        self.assertEqual(game.close_and_wait(), 0)
        return game.stdout()

    def test_missing_vertex_shader_never_opens_the_fragment_file(self):
        os.remove(self.asset("shaders/plane.vs"))
        # Opening a FIFO without a writer would block: a hang here means the
        # fragment file was opened.
        os.remove(self.asset("shaders/plane.fs"))
        os.mkfifo(self.asset("shaders/plane.fs"))
        out = self.run_closed()
        head = (b"Could not load text file with name './assets/shaders/plane.vs'\n"
                b"Could not load vertex shader")
        self.assertTrue(out.startswith(head + EXTENTS_LINE), out[:300])
        self.assertTrue(frames_only(out[len(head + EXTENTS_LINE):]))

    def test_missing_fragment_shader(self):
        os.remove(self.asset("shaders/runway.fs"))
        out = self.run_closed()
        head = (b"Could not load text file with name './assets/shaders/runway.fs'\n"
                b"Could not load fragment shader")
        self.assertTrue(out.startswith(head + EXTENTS_LINE), out[:300])

    def test_shader_that_does_not_compile(self):
        with open(self.asset("shaders/debugShader.fs"), "w") as f:
            f.write("#version 330 core\nvoid main() { this is not glsl; }\n")
        out = self.run_closed()
        m = re.match(rb"Shader compilation failed\. Log is as follows:\n\n(.+?)\n"
                     rb"Shader program linking failed\. Log is as follows:\n\n(.*?)\n" + re.escape(EXTENTS_LINE),
                     out, re.S)
        self.assertIsNotNone(m, out[:600])
        self.assertIn(b"error", m.group(1).lower())

    def test_program_that_does_not_link(self):
        # Both stages compile, but the fragment stage calls a function nobody defines.
        with open(self.asset("shaders/runway.fs"), "w") as f:
            f.write("#version 330 core\nout vec4 c;\nvec4 colour();\n"
                    "void main() { c = colour(); }\n")
        out = self.run_closed()
        m = re.match(rb"Shader program linking failed\. Log is as follows:\n\n(.+?)\n" + re.escape(EXTENTS_LINE),
                     out, re.S)
        self.assertIsNotNone(m, out[:600])


class WithoutADisplay(unittest.TestCase):
    def test_no_display_fails_to_open_the_window(self):
        with tempfile.TemporaryDirectory() as d:
            env = game_env(NoDisplay())
            r = subprocess.run([GAME], cwd=d, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               timeout=20)
        self.assertEqual(r.stdout, b"GLFW window failed to open\n")
        self.assertEqual(r.returncode, 1)


if __name__ == "__main__":
    unittest.main()
