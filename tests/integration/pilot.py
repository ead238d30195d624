"""A pilot for the real game: it flies the aircraft from what the window
shows, the way a player does, so a test can bring the aircraft over a lower
roof however long the game's start-up took.

On the desktop the columns' places and bobbing come from the time since the
game's start, so a fixed rhythm of presses meets a different course on a slow
start than on a quick one. The pilot reads a few thin strips of the window
(a screenshot of the whole window takes up to half a second on a busy
machine, strips take milliseconds): the aircraft's height at the middle, the
lower towers along the bottom row and the roof of the next one. It keeps the
aircraft above that roof and below the tower hanging over it, then climbs
into that upper tower as it passes, so the round ends with a lower roof
standing still under the aircraft; after that it keeps hovering there, where
the aircraft's shadow falls on the roof. It runs in a process of its own so
that a test looking at large pictures meanwhile never delays a press.
"""
import math
import multiprocessing
import time

from Xlib import X, display as xdisplay

from harness import HEIGHT, WIDTH, Picture, is_sky, letter_pixels, runs

# The course as the camera shows it, in world units: the aircraft and the
# towers' middles fly 50 units before the camera, whose view is 50 degrees high.
DISTANCE = 50.0
HALF_VIEW = DISTANCE * math.tan(math.radians(25.0))  # units from the middle to the top edge
TOWER_HALF_DEPTH = 4.5
TOWER_HALF_WIDTH = 4.5
TOWER_HALF_HEIGHT = 26.6
UPPER_RISE = 75.0          # an upper tower's middle over its lower one's
BOB_CENTRE, BOB = -35.0, 5.0  # a lower tower's middle bobs this far each way about its centre
SCROLL_SPEED = 40.0        # units a second
GRAVITY = 65.0             # units a second squared, down
FLAP_SPEED = 30.0          # a flap's climbing speed
BOX_BELOW_FUSELAGE = 0.75  # the aircraft's box reaches this far below its red at the middle
BOX_HEIGHT = 6.5           # the aircraft's box, bottom to fin
TAIL = -7.0                # ... and this far behind its middle
ENTRY = 8.24 + TOWER_HALF_WIDTH  # a tower this far ahead of the aircraft's middle touches its nose

# Screen pixels per unit where the aircraft flies, at a roof's far edge (the
# highest point of a lower tower the camera sees) and at a tower's front face.
PX_PER_UNIT = (HEIGHT / 2) / HALF_VIEW
ROOF_PX_PER_UNIT = PX_PER_UNIT * DISTANCE / (DISTANCE + TOWER_HALF_DEPTH)
FRONT_PX_PER_UNIT = PX_PER_UNIT * DISTANCE / (DISTANCE - TOWER_HALF_DEPTH)

GAP = UPPER_RISE - 2 * TOWER_HALF_HEIGHT  # a lower roof to the bottom of the tower over it
MIDDLE_ROOF = BOB_CENTRE + TOWER_HALF_HEIGHT
LOWEST_ROOF, HIGHEST_ROOF = MIDDLE_ROOF - BOB, MIDDLE_ROOF + BOB
FLAP_RISE = FLAP_SPEED ** 2 / (2 * GRAVITY)  # how far a flap lifts the aircraft before it falls again

# How the pilot flies.
HIGHEST_PRESS = GAP - BOX_HEIGHT - FLAP_RISE  # above this over the roof a flap meets the tower above
MARGIN = HIGHEST_PRESS / 2  # press this high over the roof: as much room below as above
PRESS_GAP = 0.3       # s between presses while hovering: a flap's rise must show first
CLIMB_PRESS_GAP = 0.1  # s between presses while climbing into a tower
CLIMB_SPEED = FLAP_SPEED - GRAVITY * CLIMB_PRESS_GAP / 2  # on average, a flap every CLIMB_PRESS_GAP
REACTION = 0.1        # s from a decision to the flap in the game, on a busy machine
CRASH_AT = -3.0       # where the tower to climb into should stand when the aircraft meets it
CRASH_WINDOW = 4.0    # units past CRASH_AT where a climb may still start
MISSED = CRASH_AT - 2 * CRASH_WINDOW  # a tower this far past without a crash was missed
ROOF_RATE_AFTER = 0.2  # s between the roof readings a bobbing speed is taken from
FIRST_FRAME = 0.1     # s, a frame's length until frames have been seen
LOOK_EVERY = 0.01     # s between looks
MIN_TOWER_PX = 20     # narrower runs along the bottom row are edges, not towers
TOWER_PX = 200        # a whole tower's run along the bottom row, front and side
# After the crash the towers stand still. The sun shines from the right and
# above, 50 across for 70 down, so the shadow lands left of the aircraft by
# 5/7 of its height over the roof: the pilot hovers about the height that
# puts it on the roof, within these bounds.
SHADOW_SLOPE = 70.0 / 50.0
SHADOW_HOLD_LOW, SHADOW_HOLD_HIGH = 1.5, 8.0


def is_hull(rgb):
    """The aircraft's red, lit or in its own shade."""
    r, g, b = rgb
    return r >= 60 and r > 2 * g and r > 2 * b


def rounded(value):
    return None if value is None else round(value, 1)


def strip(window, x, y, width, height):
    return Picture(width, height, window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data)


def look(window):
    """(aircraft bottom, next roof, next tower's x) in world units; the
    aircraft's bottom is None when it is out of view, the roof and x when no
    tower is ahead; None altogether before the first frame is drawn."""
    middle = strip(window, WIDTH // 2, 0, 1, HEIGHT)
    if not any(is_sky(middle.pixel(0, y)) for y in range(0, HEIGHT, HEIGHT // 8)):
        return None
    hull = [y for y in range(HEIGHT) if is_hull(middle.pixel(0, y))]
    bottom = (HEIGHT // 2 - max(hull)) / PX_PER_UNIT - BOX_BELOW_FUSELAGE if hull else None
    row = strip(window, 0, HEIGHT - 4, WIDTH, 1)
    towers = [(x0, x1) for x0, x1 in runs(row, 0, lambda p: not is_sky(p)) if x1 - x0 >= MIN_TOWER_PX]
    ahead = [(x0, x1) for x0, x1 in towers if x1 >= WIDTH // 2 + TAIL * PX_PER_UNIT]
    if not ahead:
        return bottom, None, None
    x0, x1 = min(ahead)
    column = strip(window, (x0 + x1) // 2, 0, 1, HEIGHT)
    y = HEIGHT - 1
    while y > 0 and not is_sky(column.pixel(0, y)):
        y -= 1
    roof = (HEIGHT // 2 - (y + 1)) / ROOF_PX_PER_UNIT
    # A tower cut by the window's edge is placed from its other edge.
    middle_px = x1 - TOWER_PX / 2 if x0 == 0 else x0 + TOWER_PX / 2 if x1 == WIDTH else (x0 + x1) / 2
    x = (middle_px - WIDTH // 2) / FRONT_PX_PER_UNIT
    return bottom, roof, x


def game_over(window):
    """The overlay's letters cross the middle row of the window."""
    return letter_pixels(strip(window, 0, HEIGHT // 2, WIDTH, 1), step=2) > 10


class Brain:
    """The pilot's decisions, from what it sees and when; no window here."""

    def __init__(self):
        self.phase, self.presses, self.last_press = "waiting", 0, -1.0
        self.seen_bottom, self.seen_at, self.frame, self.velocity = None, None, FIRST_FRAME, 0.0
        self.roof_seen, self.roof_rate = None, 0.0
        self.climbing_at = None

    def press(self, now, bottom, roof, tower_x, over):
        """Whether to press space now."""
        if bottom is not None and bottom != self.seen_bottom:  # a new frame
            if self.seen_at is not None:
                self.frame = (self.frame + now - self.seen_at) / 2
                self.velocity = (bottom - self.seen_bottom) / (now - self.seen_at)
            self.seen_bottom, self.seen_at = bottom, now
        if roof is not None:  # how fast the next tower's roof bobs
            if self.roof_seen is None or tower_x > self.roof_seen[2] + TOWER_HALF_WIDTH:  # a new tower
                self.roof_seen, self.roof_rate = (roof, now, tower_x), 0.0
            elif now - self.roof_seen[1] >= ROOF_RATE_AFTER:
                self.roof_rate = (roof - self.roof_seen[0]) / (now - self.roof_seen[1])
                self.roof_seen = (roof, now, tower_x)
        if self.phase != "crashed" and over:
            self.phase = "crashed"
        if self.phase in ("waiting", "flying"):
            self.phase = "flying"
            if None not in (bottom, roof) and tower_x > CRASH_AT:
                meets_in = (roof + GAP - (bottom + BOX_HEIGHT)) / CLIMB_SPEED + REACTION
                if CRASH_AT - CRASH_WINDOW <= tower_x - SCROLL_SPEED * meets_in <= CRASH_AT:
                    self.phase, self.climbing_at = "climbing", tower_x
        if self.phase == "climbing":
            if tower_x is None or tower_x < MISSED or tower_x > self.climbing_at + TOWER_HALF_WIDTH:
                self.phase = "flying"  # that tower passed untouched: the next one
            else:
                self.climbing_at = tower_x
        press = self.phase == "climbing" and now - self.last_press >= CLIMB_PRESS_GAP
        if self.phase != "climbing" and bottom is not None:
            floor = MIDDLE_ROOF if roof is None else roof
            if roof is not None and self.phase != "crashed":
                # The roof as it will stand when the tower reaches the aircraft.
                arrives_in = max(0.0, tower_x - ENTRY) / SCROLL_SPEED
                floor = min(HIGHEST_ROOF, max(LOWEST_ROOF, roof + self.roof_rate * (arrives_in + self.frame)))
            margin = MARGIN
            if self.phase == "crashed" and tower_x is not None:
                margin = min(SHADOW_HOLD_HIGH, max(SHADOW_HOLD_LOW, -tower_x * SHADOW_SLOPE - FLAP_RISE / 2))
            # Where the aircraft will be when the next frame shows it.
            coming = bottom + self.velocity * self.frame - GRAVITY / 2 * self.frame ** 2
            press = (coming <= floor + margin and bottom < floor + HIGHEST_PRESS
                     and now - self.last_press >= PRESS_GAP)
        if press:
            self.presses, self.last_press = self.presses + 1, now
        return press


class Pilot:
    """Flies from its creation; land() stops it and returns what it did: at
    each change of phase, (seconds from its start, phase, presses so far,
    and what it saw: aircraft bottom, next roof, next tower's x)."""

    def __init__(self, game):
        context = multiprocessing.get_context("fork")
        self._stop = context.Event()
        self._report = context.Queue()
        self._process = context.Process(target=self._fly, args=(game,))
        self._process.start()

    def land(self):
        self._stop.set()
        changes = []
        while (item := self._report.get()) is not None:
            changes.append(item)
        self._process.join()
        return changes

    def _fly(self, game):
        x = xdisplay.Display(game.display.name)
        window = x.create_resource_object("window", game.window.id)
        start = time.monotonic()
        brain = Brain()
        try:
            while not self._stop.is_set():
                now = time.monotonic()
                seen = look(window)
                if seen is not None:  # drawn
                    before = brain.phase
                    if brain.press(now, *seen, game_over(window)):
                        game.press_space(x)
                    if brain.phase != before:
                        self._report.put((round(now - start, 2), brain.phase, brain.presses,
                                          *(rounded(v) for v in seen)))
                self._stop.wait(LOOK_EVERY)
        finally:
            self._report.put((round(time.monotonic() - start, 2), "landed", brain.presses))
            self._report.put(None)
            x.close()
