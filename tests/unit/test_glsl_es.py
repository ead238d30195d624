"""The shader converter for the web build: GLSL 330 core in, GLSL ES 3.00 out,
with the line numbers of compile errors still those of the file on disk."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(SOURCE_DIR, "cmake", "steps", "glsl_es.py")
sys.path.insert(0, os.path.dirname(TOOL))
from glsl_es import PREAMBLE, convert  # noqa: E402


class Convert(unittest.TestCase):
    def test_the_version_line_becomes_es_and_the_lines_keep_their_numbers(self):
        cases = [
            ("core profile", "#version 330 core\nvoid main() {}\n", "", "#line 2\nvoid main() {}\n"),
            ("no profile word", "#version 330\nvoid main() {}\n", "", "#line 2\nvoid main() {}\n"),
            ("comments and blank lines first", "// tower\n\n#version 330 core\nout vec4 c;\n",
             "// tower\n\n", "#line 4\nout vec4 c;\n"),
            ("a block comment first", "/* a\n   b */\n  #version 330 core  \nout vec4 c;\n",
             "/* a\n   b */\n", "#line 4\nout vec4 c;\n"),
            ("Windows line ends", "#version 330 core\r\nvoid main() {}\r\n", "", "#line 2\nvoid main() {}\r\n"),
        ]
        for name, source, before, after in cases:
            with self.subTest(name):
                self.assertEqual(convert(source), before + PREAMBLE + after)

    def test_anything_but_glsl_330_is_refused(self):
        for name, source in [("another version", "#version 410 core\n"),
                             ("already ES", "#version 300 es\n"),
                             ("no version line", "void main() {}\n"),
                             ("version after code", "out vec4 c;\n#version 330 core\n"),
                             ("only comments", "// nothing\n/* here */\n"),
                             ("empty", "")]:
            with self.subTest(name):
                self.assertIsNone(convert(source))

    def test_every_shader_of_the_game_converts(self):
        shaders = os.path.join(SOURCE_DIR, "assets", "shaders")
        for name in sorted(os.listdir(shaders)):
            with self.subTest(name), open(os.path.join(shaders, name), encoding="utf-8") as f:
                self.assertIsNotNone(convert(f.read()))


class CommandLine(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)

    def test_writes_the_converted_file_and_its_folder(self):
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "a.fs")
            with open(source, "w", encoding="utf-8") as f:
                f.write("#version 330 core\nvoid main() {}\n")
            out = os.path.join(scratch, "web", "shaders", "a.fs")
            result = self.run_tool(source, out)
            self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
            with open(out, encoding="utf-8") as f:
                self.assertTrue(f.read().startswith("#version 300 es\n"))

    def test_a_file_it_cannot_convert_is_an_error_and_nothing_is_written(self):
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "old.vs")
            with open(source, "w", encoding="utf-8") as f:
                f.write("#version 120\n")
            out = os.path.join(scratch, "out.vs")
            result = self.run_tool(source, out)
            self.assertEqual((result.returncode, result.stdout, result.stderr),
                             (1, "", f"glsl_es: {source}: does not begin with '#version 330 core'\n"))
            self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
