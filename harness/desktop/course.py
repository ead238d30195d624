"""The game's numbers, taken from where the game takes them
(src/game/tunables.h), and what they come to on the screen: the one place
the harness knows how the aircraft flies and where the towers stand."""
import math
import os
import re

from .paths import SOURCE_DIR

TUNABLES = os.path.join(SOURCE_DIR, "src", "game", "tunables.h")


def read_tunables(path=TUNABLES):
    """Every constant of the header whose value is a plain number:
    {name: value}. `constexpr float a = 1.0f, b = -2.0f;` gives two."""
    values = {}
    with open(path) as f:
        for line in f:
            declaration = re.match(r"\s*constexpr\s+(?:float|double|int)\s+(.*);", line)
            if not declaration:
                continue
            for part in declaration.group(1).split(","):
                number = re.fullmatch(r"\s*(\w+)\s*=\s*(-?\d+(?:\.\d*)?)f?\s*(?://.*)?", part)
                if number:
                    values[number.group(1)] = float(number.group(2))
    return values


_T = read_tunables()

# Flight, in world units and seconds.
GRAVITY = -_T["gravity"]          # down
FLAP_SPEED = _T["flapVelocity"]   # a flap's climbing speed
FLAP_RISE = FLAP_SPEED ** 2 / (2 * GRAVITY)  # how far a flap lifts the aircraft before it falls again
FLAP_TIME = 2 * FLAP_SPEED / GRAVITY         # from a flap until it is back at the same height
SCROLL_SPEED = _T["scrollSpeed"]

# The boxes that decide a crash.
BOX_HEIGHT = _T["planeBoxTop"] - _T["planeBoxBottom"]  # the aircraft's box, bottom to fin
TAIL = _T["planeBoxLeft"]          # the aircraft's box reaches this far behind its middle
NOSE = _T["planeBoxRight"]         # ... and this far ahead
TOWER_HALF_WIDTH = _T["towerBoxHalfWidth"]
TOWER_HALF_HEIGHT = _T["towerBoxHalfHeight"]
ENTRY = NOSE + TOWER_HALF_WIDTH    # a tower this far ahead of the aircraft's middle touches its nose

# The course.
UPPER_RISE = _T["upperTowerRise"]  # an upper tower's middle over its lower one's
BOB_CENTRE, BOB = _T["bobCentre"], _T["bobAmplitude"]  # a lower tower's middle bobs this far each way
GAP = UPPER_RISE - 2 * TOWER_HALF_HEIGHT  # a lower roof to the bottom of the tower over it
MIDDLE_ROOF = BOB_CENTRE + TOWER_HALF_HEIGHT
LOWEST_ROOF, HIGHEST_ROOF = MIDDLE_ROOF - BOB, MIDDLE_ROOF + BOB

# The camera: the aircraft and the towers' middles fly this far before it.
WIDTH, HEIGHT = int(_T["winX"]), int(_T["winY"])
DISTANCE = -_T["playPlaneZ"]
HALF_VIEW = DISTANCE * math.tan(math.radians(_T["fov"] / 2))  # units from the middle to the top edge
# The tower model's depth, which the boxes leave out: half of it either side
# of the play plane (the assets' towers).
TOWER_HALF_DEPTH = 4.5
# Screen pixels per unit where the aircraft flies, at a roof's far edge (the
# highest point of a lower tower the camera sees) and at a tower's front face.
PX_PER_UNIT = (HEIGHT / 2) / HALF_VIEW
ROOF_PX_PER_UNIT = PX_PER_UNIT * DISTANCE / (DISTANCE + TOWER_HALF_DEPTH)
FRONT_PX_PER_UNIT = PX_PER_UNIT * DISTANCE / (DISTANCE - TOWER_HALF_DEPTH)
# The aircraft's box reaches this far below the lowest red of its hull at
# the middle of the picture (read off the game's pictures).
BOX_BELOW_HULL = 0.75
