"""The game's look is kept: one fixed frame, drawn through the real passes by
skyhop-still, against the reference pictures in reference/. Changes that make
a frame cheaper must leave this picture as it was, within the tolerances.

Each Mesa release draws its own picture (Debian 13's llvmpipe, for one, gives
the window no multisampling), so the references are kept by Mesa version,
each made before the frame was made cheaper: reference/mesa-22.3 (Debian 12)
and reference/mesa-25.0 (Debian 13)."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import numpy as np

from desktop.display import Xvfb, game_env
from desktop.paths import ASSETS, SOURCE_DIR
from desktop.pictures import read_png

BUILD = os.environ.get("SKYHOP_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
STILL = os.path.join(BUILD, "skyhop-still")
BARE_LOOP = os.path.join(BUILD, "skyhop-bare-loop")
REFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")

# Per-pixel difference: the largest of the three channel differences, 0..255.
# Shadows cover about a thousandth of this frame, so beside the mean and the
# 99th percentile (broad changes) the 99.9th percentile watches them. Today's
# hardware-filtered shadow edges give 0.009, 0 and 2 on both Mesas; the same
# frame without any shadow gives 0.118, 0 and 62 (Mesa 22), 0.25, 0 and 95
# (Mesa 25).
MEAN_TOLERANCE = 0.03
P99_TOLERANCE = 2
P999_TOLERANCE = 12


def difference(a, b):
    """Mean, 99th and 99.9th percentile of the per-pixel difference of two pictures."""
    per_pixel = np.abs(a.astype(np.int16) - b.astype(np.int16)).max(axis=2)
    return float(per_pixel.mean()), float(np.percentile(per_pixel, 99)), float(np.percentile(per_pixel, 99.9))


def within(mean, p99, p999):
    return mean <= MEAN_TOLERANCE and p99 <= P99_TOLERANCE and p999 <= P999_TOLERANCE


class Look(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(STILL):
            self.fail(f"skyhop-still is not built: {STILL}")
        self.workdir = tempfile.mkdtemp(prefix="skyhop-look-")
        os.symlink(ASSETS, os.path.join(self.workdir, "assets"))
        self.xvfb = Xvfb()
        version = subprocess.run([BARE_LOOP, "--gl-version"], env=game_env(self.xvfb),
                                 capture_output=True, text=True).stdout
        mesa = re.search(r"Mesa (\d+\.\d+)", version)
        self.reference = os.path.join(REFERENCES, f"mesa-{mesa.group(1)}" if mesa else "none")
        if not os.path.isdir(self.reference):
            self.tearDown()
            self.skipTest(f"skipped: no reference pictures for this OpenGL ({version.strip()!r}); "
                          f"they are kept for {', '.join(sorted(os.listdir(REFERENCES)))}")

    def tearDown(self):
        self.xvfb.close()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def render(self, *flags):
        out = os.path.join(self.workdir, "still.png")
        run = subprocess.run([STILL, out, *flags], cwd=self.workdir, env=game_env(self.xvfb),
                             capture_output=True)
        self.assertEqual((run.returncode, run.stdout), (0, b""), run.stderr[-2000:])
        return read_png(out)

    def test_the_fixed_frame_looks_as_it_did(self):
        for name, flags in [("still.png", []), ("still-crashed.png", ["--crashed"])]:
            with self.subTest(name):
                now = self.render(*flags)
                before = read_png(os.path.join(self.reference, name))
                mean, p99, p999 = difference(now, before)
                print(f"{name}: mean difference {mean:.4f}, 99th percentile {p99:.0f}, 99.9th {p999:.0f}")
                self.assertLessEqual(mean, MEAN_TOLERANCE)
                self.assertLessEqual(p99, P99_TOLERANCE)
                self.assertLessEqual(p999, P999_TOLERANCE)

    def test_the_comparison_sees_a_changed_look(self):
        # Without shadows the picture must fail the same tolerances, or the
        # test above would pass whatever the shaders did.
        mean, p99, p999 = difference(self.render_with_empty_shadow_pass(),
                                     read_png(os.path.join(self.reference, "still.png")))
        print(f"without shadows: mean difference {mean:.4f}, 99th percentile {p99:.0f}, 99.9th {p999:.0f}")
        self.assertFalse(within(mean, p99, p999))

    def render_with_empty_shadow_pass(self):
        assets = os.path.join(self.workdir, "assets")
        os.remove(assets)
        shutil.copytree(ASSETS, assets)
        with open(os.path.join(assets, "shaders", "shadow.vs"), "w") as f:
            f.write("#version 330 core\nvoid main() { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); }\n")
        return self.render()


if __name__ == "__main__":
    unittest.main()
