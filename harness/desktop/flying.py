"""Flying the real game the one way a test or a tool does it: a pilot that
presses space by what the window shows, in a process of its own, so that
whatever looks at large pictures meanwhile never delays a press.

It reads a few thin strips of the window (a screenshot of the whole window
takes up to half a second on a busy machine, strips take milliseconds): the
aircraft's height at the middle, the lower towers along the bottom row and
the roof of the next one, and the overlay's letters across the middle row.
What it does with them is its goal:

- CLIMB: space at CLIMB_PERIOD whatever it sees. It climbs at about 27
  units a second, through an upper tower's height (53 units) in about 2 s,
  which always holds a whole pass of a column (0.6 s, one every 1.25 s): the
  crash is certain, whatever the start-up left and whatever frame rate a
  busy machine gives (the rules' unit test
  Round.APressEveryTenthOfASecondAlwaysEndsTheRoundInAnUpperTower), where a
  free fall can pass between two columns.
- HOVER: keeps the aircraft about the middle of the picture, as a player
  would: space when it is below the middle, or out of sight and last seen
  low (or never seen: it falls from the start). A fixed pace drifts, and a
  long frame on a busy machine drops the aircraft out of the picture, where
  a fixed pace leaves it.
- SHADOW: keeps the aircraft above each lower roof and below the tower
  hanging over it, then climbs into that upper tower as it passes, so the
  round ends with a lower roof standing still under the aircraft; after
  that it hovers where its shadow falls on that roof. On the desktop the
  columns' places and bobbing come from the time since the game's start,
  so a fixed rhythm of presses meets a different course on a slow start
  than on a quick one.
"""
import multiprocessing
import time

from Xlib import X, display as xdisplay

from . import course as c
from .pictures import Picture, is_aircraft, is_sky, letter_pixels, runs

CLIMB, HOVER, SHADOW = "climb", "hover", "shadow"

# The paces, from the game's flight: a flap climbs for 0.46 s and is back at
# its height after 0.92 s (course.FLAP_TIME).
CLIMB_PERIOD = 0.1  # s between presses while climbing
HOVER_PERIOD = 0.85  # s: presses at this pace keep the aircraft about level
HOVER_PRESS_GAP = 0.35  # s at least between presses while hovering
CRASH_WITHIN = 20.0  # s: a climb ends the round within about 2.5 s
SHAKE_DIES = 3.0  # s: the crash's shake, down to a pixel or two
# s of game time after a climbing crash, and so of ours, until the aircraft
# is below the picture: the last presses carry it at most 30 units up, and
# it falls the 59 units from there to below the picture in 1.35 s.
FALLS_BELOW = 2.5

# How the SHADOW goal flies.
HIGHEST_PRESS = c.GAP - c.BOX_HEIGHT - c.FLAP_RISE  # above this over the roof a flap meets the tower above
MARGIN = HIGHEST_PRESS / 2  # press this high over the roof: as much room below as above
SHADOW_PRESS_GAP = 0.3  # s between presses while hovering over roofs: a flap's rise must show first
CLIMB_SPEED = c.FLAP_SPEED - c.GRAVITY * CLIMB_PERIOD / 2  # on average, a flap every CLIMB_PERIOD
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


def picture_top(window):
    """The window's row where the game's picture begins: it keeps its size
    at the window's lower left, whatever size the window is given."""
    return max(0, window.get_geometry().height - c.HEIGHT)


def strip(window, x, y, width, height, top=0):
    """Part of the game's picture (x, y within it) whose top is at window row top."""
    return Picture(width, height, window.get_image(x, top + y, width, height, X.ZPixmap, 0xFFFFFFFF).data)


def look(window, top=0):
    """(aircraft bottom, next roof, next tower's x) in world units; the
    aircraft's bottom is None when it is out of view, the roof and x when no
    tower is ahead; None altogether before the first frame is drawn."""
    middle = strip(window, c.WIDTH // 2, 0, 1, c.HEIGHT, top)
    if not any(is_sky(middle.pixel(0, y)) for y in range(0, c.HEIGHT, c.HEIGHT // 8)):
        return None
    hull = [y for y in range(c.HEIGHT) if is_aircraft(middle.pixel(0, y))]
    bottom = (c.HEIGHT // 2 - max(hull)) / c.PX_PER_UNIT - c.BOX_BELOW_HULL if hull else None
    row = strip(window, 0, c.HEIGHT - 4, c.WIDTH, 1, top)
    towers = [(x0, x1) for x0, x1 in runs(row, 0, lambda p: not is_sky(p)) if x1 - x0 >= MIN_TOWER_PX]
    ahead = [(x0, x1) for x0, x1 in towers if x1 >= c.WIDTH // 2 + c.TAIL * c.PX_PER_UNIT]
    if not ahead:
        return bottom, None, None
    x0, x1 = min(ahead)
    column = strip(window, (x0 + x1) // 2, 0, 1, c.HEIGHT, top)
    y = c.HEIGHT - 1
    while y > 0 and not is_sky(column.pixel(0, y)):
        y -= 1
    roof = (c.HEIGHT // 2 - (y + 1)) / c.ROOF_PX_PER_UNIT
    # A tower cut by the window's edge is placed from its other edge.
    middle_px = x1 - TOWER_PX / 2 if x0 == 0 else x0 + TOWER_PX / 2 if x1 == c.WIDTH else (x0 + x1) / 2
    x = (middle_px - c.WIDTH // 2) / c.FRONT_PX_PER_UNIT
    return bottom, roof, x


def game_over(window, top=0):
    """The overlay's letters cross the middle row of the picture."""
    return letter_pixels(strip(window, 0, c.HEIGHT // 2, c.WIDTH, 1, top), step=2) > 10


class Brain:
    """The pilot's decisions, from what it sees and when; no window here."""

    def __init__(self, goal):
        self.goal = goal
        self.phase, self.presses, self.last_press = "waiting", 0, -1.0
        self.seen_bottom, self.seen_at, self.frame, self.velocity = None, None, FIRST_FRAME, 0.0
        self.roof_seen, self.roof_rate = None, 0.0
        self.climbing_at = None
        self.next_climb = None
        self.seen_low = True  # it falls from the start

    def press(self, now, bottom, roof, tower_x, over):
        """Whether to press space now."""
        if self.phase != "crashed" and over:
            self.phase = "crashed"
        press = {CLIMB: self._climb, HOVER: self._hover, SHADOW: self._shadow}[self.goal](now, bottom, roof,
                                                                                          tower_x)
        if press:
            self.presses, self.last_press = self.presses + 1, now
        return press

    def _climb(self, now, *_):
        # On a schedule of its own, so that a slow look costs no press.
        self.next_climb = now if self.next_climb is None else max(self.next_climb, now - CLIMB_PERIOD)
        if now < self.next_climb:
            return False
        self.next_climb += CLIMB_PERIOD
        return True

    def _hover(self, now, bottom, *_):
        if bottom is not None:
            self.seen_low = bottom + c.BOX_HEIGHT / 2 < 0  # its box's middle below the picture's
        return self.seen_low and now - self.last_press >= HOVER_PRESS_GAP

    def _shadow(self, now, bottom, roof, tower_x):
        if bottom is not None and bottom != self.seen_bottom:  # a new frame
            if self.seen_at is not None:
                self.frame = (self.frame + now - self.seen_at) / 2
                self.velocity = (bottom - self.seen_bottom) / (now - self.seen_at)
            self.seen_bottom, self.seen_at = bottom, now
        if roof is not None:  # how fast the next tower's roof bobs
            if self.roof_seen is None or tower_x > self.roof_seen[2] + c.TOWER_HALF_WIDTH:  # a new tower
                self.roof_seen, self.roof_rate = (roof, now, tower_x), 0.0
            elif now - self.roof_seen[1] >= ROOF_RATE_AFTER:
                self.roof_rate = (roof - self.roof_seen[0]) / (now - self.roof_seen[1])
                self.roof_seen = (roof, now, tower_x)
        if self.phase in ("waiting", "flying"):
            self.phase = "flying"
            if None not in (bottom, roof) and tower_x > CRASH_AT:
                meets_in = (roof + c.GAP - (bottom + c.BOX_HEIGHT)) / CLIMB_SPEED + REACTION
                if CRASH_AT - CRASH_WINDOW <= tower_x - c.SCROLL_SPEED * meets_in <= CRASH_AT:
                    self.phase, self.climbing_at = "climbing", tower_x
        if self.phase == "climbing":
            if tower_x is None or tower_x < MISSED or tower_x > self.climbing_at + c.TOWER_HALF_WIDTH:
                self.phase = "flying"  # that tower passed untouched: the next one
            else:
                self.climbing_at = tower_x
        press = self.phase == "climbing" and now - self.last_press >= CLIMB_PERIOD
        if self.phase != "climbing" and bottom is not None:
            floor = c.MIDDLE_ROOF if roof is None else roof
            if roof is not None and self.phase != "crashed":
                # The roof as it will stand when the tower reaches the aircraft.
                arrives_in = max(0.0, tower_x - c.ENTRY) / c.SCROLL_SPEED
                floor = min(c.HIGHEST_ROOF, max(c.LOWEST_ROOF, roof + self.roof_rate * (arrives_in + self.frame)))
            margin = MARGIN
            if self.phase == "crashed" and tower_x is not None:
                margin = min(SHADOW_HOLD_HIGH, max(SHADOW_HOLD_LOW, -tower_x * SHADOW_SLOPE - c.FLAP_RISE / 2))
            # Where the aircraft will be when the next frame shows it.
            coming = bottom + self.velocity * self.frame - c.GRAVITY / 2 * self.frame ** 2
            press = (coming <= floor + margin and bottom < floor + HIGHEST_PRESS
                     and now - self.last_press >= SHADOW_PRESS_GAP)
        return press


def rounded(value):
    return None if value is None else round(value, 1)


class Pilot:
    """Flies the game (its window shown) towards goal from its creation;
    over is set once the overlay has been seen; land() stops it and returns
    what it did: at each change of phase, (seconds from its start, phase,
    presses so far, and what it saw: aircraft bottom, next roof, next
    tower's x)."""

    def __init__(self, game, goal):
        context = multiprocessing.get_context("fork")
        self.over = context.Event()
        self._stop = context.Event()
        self._report = context.Queue()
        self._process = context.Process(target=self._fly, args=(game, goal))
        self._process.start()
        self._flight = None

    def land(self):
        """Stops it (again, if it has been stopped already) and says what it did."""
        if self._flight is None:
            self._stop.set()
            self._flight = []
            while (item := self._report.get()) is not None:
                self._flight.append(item)
            self._process.join()
        return self._flight

    def _fly(self, game, goal):
        x = xdisplay.Display(game.display.name)
        window = x.create_resource_object("window", game.window.id)
        start = time.monotonic()
        brain = Brain(goal)
        try:
            top = picture_top(window)
            while not self._stop.is_set():
                now = time.monotonic()
                over = game_over(window, top)
                if over:
                    self.over.set()
                seen = (None, None, None) if goal == CLIMB else look(window, top)
                if seen is not None:  # drawn
                    before = brain.phase
                    if brain.press(now, *seen, over):
                        game.press_space(x)
                    if brain.phase != before:
                        self._report.put((round(now - start, 2), brain.phase, brain.presses,
                                          *(rounded(v) for v in seen)))
                self._stop.wait(LOOK_EVERY)
        finally:
            self._report.put((round(time.monotonic() - start, 2), "landed", brain.presses))
            self._report.put(None)
            x.close()


def fly(game, seconds, each_picture=None, band=True, goal=HOVER):
    """Flies the game towards goal for a while; every screenshot taken
    meanwhile (of the middle band only, if band) goes to each_picture, if
    given, which ends the flight early by returning True. Says whether it
    did."""
    pilot = Pilot(game, goal)
    try:
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if each_picture is None:
                time.sleep(min(0.05, max(0.0, end - time.monotonic())))
            elif each_picture(game.screenshot(band)):
                return True
        return False
    finally:
        pilot.land()


def crash(game, timeout=CRASH_WITHIN):
    """Climbs into a tower until the game-over text shows; True once it has."""
    pilot = Pilot(game, CLIMB)
    try:
        return pilot.over.wait(timeout)
    finally:
        pilot.land()
