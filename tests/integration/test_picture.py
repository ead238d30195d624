"""What a player sees: screenshots of the real window, checked the way a
person would check them, with tolerances that survive driver differences."""
import statistics
import time
import unittest

from desktop.course import HEIGHT, WIDTH
from desktop.flying import CLIMB, CRASH_WITHIN, SHADOW, Pilot, fly
from desktop.pictures import aircraft_rows, is_aircraft, is_letter, is_sky, runs, sky_share

from case import GameTestCase

ROOF_LIT = (205, 192, 170)  # a sunlit roof, with no shadow on it


def is_roof(rgb):
    return all(abs(a - b) <= 14 for a, b in zip(rgb, ROOF_LIT))


def is_shadowed_roof(rgb):
    # The roof's grey, from the soft edge of a shadow to its core: clearly
    # darker than where the sun reaches it, never blue like glass or sky.
    r, g, b = rgb
    return abs(r - g) <= 15 and -6 <= r - b <= 45 and 60 <= r <= 0.85 * ROOF_LIT[0]


def is_half_lit_roof(rgb):
    # Where a soft shadow edge fades out: the sunlit roof's colour, dimmed by
    # up to a fifth, between what is_roof and is_shadowed_roof accept.
    k = sum(rgb) / sum(ROOF_LIT)
    return 0.8 <= k <= 1.0 and all(abs(c - k * lit) <= 8 for c, lit in zip(rgb, ROOF_LIT))


def roof_shadow_pixels(picture):
    """Darkened pixels inside the lower towers' roofs: in each row, a roof is
    a run of roof-coloured pixels, lit, half-lit or shaded; only shade that has
    sunlit roof on both sides of it counts, so edges and walls never do."""
    count = 0
    for y in range(HEIGHT // 2, HEIGHT, 2):
        if not any(is_roof(picture.pixel(x, y)) for x in range(0, WIDTH, 4)):
            continue
        for x0, x1 in runs(picture, y, lambda p: is_roof(p) or is_shadowed_roof(p) or is_half_lit_roof(p)):
            lit = [x for x in range(x0, x1) if is_roof(picture.pixel(x, y))]
            if len(lit) < 4:
                continue
            count += sum(1 for x in range(lit[0], lit[-1]) if is_shadowed_roof(picture.pixel(x, y)))
    return count


def is_scenery(rgb):
    return not is_sky(rgb) and not is_letter(rgb)


class Scene(GameTestCase):
    def test_an_early_frame_shows_sky_aircraft_and_towers(self):
        game = self.start_and_show(frames=2)  # the first frame has been swapped
        picture = game.screenshot()
        self.assertEqual((picture.width, picture.height), (WIDTH, HEIGHT))
        self.assertGreater(sky_share(picture, step=4), 0.5)
        self.assertTrue(aircraft_rows(picture), "no aircraft near the middle")
        # Towers: scenery that is not the aircraft, in the top or bottom rows.
        towers = [r for y in (4, HEIGHT - 4) for r in runs(picture, y, is_scenery)]
        self.assertTrue(towers, "no tower at the top or bottom of the window")
        self.assertEqual(game.close_and_wait(), 0)

    def fly_over_roofs(self, seconds, each_picture):
        """Starts the game with the pilot flying it from its first frame and
        hands each screenshot meanwhile to each_picture(picture); stops early
        when it returns True. Returns what the pilot did, for messages."""
        game = self.start()
        self.assertIsNotNone(game.wait_window(), "the window never appeared: " + game.describe())
        pilot = Pilot(game, SHADOW)
        try:
            end = time.monotonic() + seconds
            while time.monotonic() < end and not each_picture(game.screenshot()):
                pass
        finally:
            flight = pilot.land()
        self.assertEqual(game.close_and_wait(), 0)
        return flight

    def test_towers_are_textured_lit_and_take_shadows(self):
        shades = set()
        shadows = []

        def look(picture):
            for y in (HEIGHT - 40, 40):
                for x0, x1 in runs(picture, y, is_scenery):
                    shades.update(tuple(c // 16 for c in picture.pixel(x, y)) for x in range(x0, x1))
            shadows.append(roof_shadow_pixels(picture))
            return len(shades) > 12 and max(shadows) > 40

        flight = self.fly_over_roofs(10.0, look)
        self.assertGreater(len(shades), 12, "towers show too few shades for a lit, textured surface")
        self.assertGreater(max(shadows), 40, f"no shadow seen on a roof; darkest counts {sorted(shadows)[-5:]} "
                           f"of {len(shadows)} pictures; the pilot's flight {flight}")

    def test_without_a_shadow_pass_the_roofs_stay_sunlit(self):
        # The same flight with a shadow program that draws nothing into the
        # map: what the test above calls a shadow must then be gone.
        with open(self.asset("shaders/shadow.vs"), "w") as f:
            f.write("#version 330 core\nlayout (location = 0) in vec3 aPos;\n"
                    "void main() { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); }\n")
        shadows = []
        flight = self.fly_over_roofs(6.0, lambda picture: shadows.append(roof_shadow_pixels(picture)))
        self.assertLessEqual(max(shadows), 10, f"{sorted(shadows)[-5:]}; the pilot's flight {flight}")


class Overlay(GameTestCase):
    def test_text_appears_with_the_crash_and_stays_put_over_the_scene(self):
        game = self.start_and_show(frames=1)
        seen = []  # (letter pixel count, bounding box) of each screenshot
        climbing = Pilot(game, CLIMB)  # into a tower: the crash is certain
        deadline = time.monotonic() + CRASH_WITHIN
        while time.monotonic() < deadline:
            picture = game.screenshot()
            letters = [(x, y) for y in range(0, HEIGHT, 3) for x in range(0, WIDTH, 3)
                       if is_letter(picture.pixel(x, y))]
            box = (min(x for x, _ in letters), min(y for _, y in letters),
                   max(x for x, _ in letters), max(y for _, y in letters)) if letters else None
            sky = sum(1 for p in picture.region(0, 0, WIDTH, HEIGHT, 8) if is_sky(p))
            seen.append((len(letters), box, sky))
            if letters:
                climbing.land()  # seen: the next pictures are the crashed game's own
            if sum(1 for n, _, _ in seen if n) >= 8:
                break
        climbing.land()
        self.assertEqual(game.close_and_wait(), 0)

        first = next((i for i, (n, _, _) in enumerate(seen) if n), None)
        self.assertIsNotNone(first, "no overlay while climbing into the towers")
        self.assertGreater(first, 0, "the overlay was there before any crash")
        after = seen[first:]
        self.assertTrue(all(n > 300 for n, _, _ in after), [n for n, _, _ in after])
        # The camera shakes, the text does not move.
        boxes = {box for _, box, _ in after}
        self.assertEqual(len(boxes), 1, boxes)
        # The scene's colours stay around the text.
        self.assertTrue(all(sky > 0.3 * (WIDTH // 8) * (HEIGHT // 8) for _, _, sky in after))

    def test_after_the_crash_towers_stay_in_place_and_keep_bobbing(self):
        game = self.start_and_show(frames=1)
        self.crash(game)
        self.settle(game)

        def towers(picture):
            """x runs of the towers in the top and bottom rows, and how far
            each reaches into the window from its edge."""
            found = []
            for y, step in ((2, 1), (HEIGHT - 3, -1)):
                for x0, x1 in runs(picture, y, is_scenery):
                    if x1 - x0 < 20:
                        continue
                    middle = (x0 + x1) // 2
                    reach = y
                    while 0 <= reach + step < HEIGHT and is_scenery(picture.pixel(middle, reach + step)):
                        reach += step
                    found.append(((x0, x1), reach))
            return found

        first = towers(game.screenshot())
        time.sleep(1.2)
        second = towers(game.screenshot())
        self.assertEqual(game.close_and_wait(), 0)

        self.assertEqual(len(first), len(second), (first, second))
        self.assertTrue(first)
        for ((a0, a1), _), ((b0, b1), _) in zip(first, second):
            self.assertLessEqual(abs(a0 - b0), 4, (first, second))
            self.assertLessEqual(abs(a1 - b1), 4, (first, second))
        moved = max(abs(a - b) for (_, a), (_, b) in zip(first, second))
        self.assertGreaterEqual(moved, 5, (first, second))


class Resize(GameTestCase):
    def test_a_bigger_window_keeps_the_picture_at_its_size_from_the_lower_left(self):
        def only_sky_outside(picture):
            # Nothing but the clear colour above and to the right of 1280 by 720.
            outside = list(picture.region(0, 0, 1600, 170, 8)) + list(picture.region(1290, 0, 1600, 900, 8))
            return all(is_sky(p) for p in outside)

        game = self.start_and_show(frames=2)
        game.resize(1600, 900)
        rows = []

        def look(picture):
            # The first frames after a resize may still show the old size;
            # from the first one that does not, every one must not.
            if not rows and not ((picture.width, picture.height) == (1600, 900) and only_sky_outside(picture)):
                return False
            cols = [x for y in range(180, 900, 4) for x in range(0, 1600, 4) if is_aircraft(picture.pixel(x, y))]
            rows.append((picture, cols))
            # Four that show the aircraft: a busy machine's long frame may
            # first have dropped it below the picture, and it is flown back.
            return sum(1 for _, c in rows if c) >= 4

        fly(game, 20.0, look, band=False)  # flown to keep the aircraft in view
        self.assertEqual(game.close_and_wait(), 0)
        self.assertTrue(rows, "no frame drawn at the new size showed only the clear colour outside 1280x720")
        for picture, _ in rows:
            self.assertEqual((picture.width, picture.height), (1600, 900))
            self.assertTrue(only_sky_outside(picture))
        # The aircraft stays where a 1280 by 720 picture puts it: around x 650,
        # not the 810 a stretched picture would give. One frame's centre can be
        # 90 px off, with a tower hiding part of the aircraft and the crash's
        # shake moving it, so the frames' middle centre is what is judged.
        centres = sorted(sum(c) / len(c) for _, c in rows if c)
        self.assertTrue(centres, "the aircraft was not seen after the resize")
        self.assertTrue(560 < statistics.median(centres) < 740, centres)


if __name__ == "__main__":
    unittest.main()
