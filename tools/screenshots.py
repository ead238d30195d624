"""Takes the README's reference screenshots from the real game under Xvfb:
docs/screenshot-play.png (a frame in flight) and docs/screenshot-crash.png
(a frame after the crash). Run with Debian's python3 after building:

    /usr/bin/python3 tools/screenshots.py [path/to/skyhop]
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))
if len(sys.argv) > 1:
    os.environ["SKYHOP_BIN"] = os.path.abspath(sys.argv[1])

from desktop import course, display, flying, paths, pictures  # noqa: E402  (needs SKYHOP_BIN set first)
from desktop.game import Game  # noqa: E402
import shutil  # noqa: E402
import tempfile  # noqa: E402

DOCS = os.path.join(HERE, "..", "docs")


def main():
    workdir = tempfile.mkdtemp(prefix="skyhop-shots-")
    shutil.copytree(paths.ASSETS, os.path.join(workdir, "assets"))
    xvfb = display.Xvfb()
    try:
        game = Game(xvfb, workdir)
        if not game.wait_window() or not game.wait_frames(2):
            sys.exit("the game did not start")
        # In flight: the aircraft near the middle with a tower column in view.
        chosen = []

        def good(picture):
            rows = pictures.aircraft_rows(picture)
            towers = [r for y in (4, course.HEIGHT - 4)
                      for r in pictures.runs(picture, y, lambda p: not pictures.is_sky(p))]
            if rows and 250 < sum(rows) / len(rows) < 450 and len(towers) >= 3:
                chosen.append(picture)
                return True
            return False

        flying.fly(game, 15.0, good, band=False)
        if not chosen:
            sys.exit("no frame with the aircraft in flight among the towers")
        chosen[0].save_png(os.path.join(DOCS, "screenshot-play.png"))

        # After the crash, still shaking a little.
        if not flying.crash(game):
            sys.exit("no crash while climbing into the towers")
        time.sleep(0.4)
        game.screenshot().save_png(os.path.join(DOCS, "screenshot-crash.png"))
        game.close_and_wait()
    finally:
        xvfb.close()
        shutil.rmtree(workdir, ignore_errors=True)
    print("wrote docs/screenshot-play.png and docs/screenshot-crash.png")


if __name__ == "__main__":
    main()
