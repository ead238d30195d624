"""Takes the README's reference screenshots from the real game under Xvfb:
docs/screenshot-play.png (a frame in flight) and docs/screenshot-crash.png
(a frame after the crash). Run with Debian's python3 after building:

    /usr/bin/python3 tools/screenshots.py [path/to/skyhop]
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
if len(sys.argv) > 1:
    os.environ["SKYHOP_BIN"] = os.path.abspath(sys.argv[1])

import harness  # noqa: E402  (needs SKYHOP_BIN set first)
import shutil  # noqa: E402
import tempfile  # noqa: E402

DOCS = os.path.join(HERE, "..", "docs")


def main():
    workdir = tempfile.mkdtemp(prefix="skyhop-shots-")
    shutil.copytree(harness.ASSETS, os.path.join(workdir, "assets"))
    xvfb = harness.Xvfb()
    try:
        game = harness.Game(xvfb, workdir)
        if not game.wait_window() or not game.wait_frames(2):
            sys.exit("the game did not start")
        # In flight: the aircraft near the middle with a tower column in view.
        chosen = []

        def good(picture):
            rows = harness.aircraft_rows(picture)
            towers = [r for y in (4, harness.HEIGHT - 4)
                      for r in harness.runs(picture, y, lambda p: not harness.is_sky(p))]
            if rows and 250 < sum(rows) / len(rows) < 450 and len(towers) >= 3:
                chosen.append(picture)
                return True
            return False

        harness.hover(game, 15.0, good)
        if not chosen:
            sys.exit("no frame with the aircraft in flight among the towers")
        chosen[0].save_png(os.path.join(DOCS, "screenshot-play.png"))

        # After the crash: stop flapping and wait for the overlay.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and harness.letter_pixels(game.screenshot()) == 0:
            time.sleep(0.1)
        time.sleep(0.4)  # still shaking a little
        game.screenshot().save_png(os.path.join(DOCS, "screenshot-crash.png"))
        game.close_and_wait()
    finally:
        xvfb.close()
        shutil.rmtree(workdir, ignore_errors=True)
    print("wrote docs/screenshot-play.png and docs/screenshot-crash.png")


if __name__ == "__main__":
    main()
