"""The frame loop holds up over time: the real game flown about the middle
of the picture for a bounded time (SKYHOP_SOAK_SECONDS, 120 by default; ten
minutes by `SKYHOP_SOAK_SECONDS=600 ctest -R soak`)."""
import os
import time
import unittest

from desktop.flying import HOVER, Pilot

from case import GameTestCase

SECONDS = int(os.environ.get("SKYHOP_SOAK_SECONDS", "120"))
WARM_UP = 15       # seconds before memory is taken as settled
SAMPLE = 5         # seconds between samples
RSS_GROWTH_KB = 8 * 1024  # what resident memory may grow by after warm-up


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


class Soak(GameTestCase):
    def test_frames_keep_coming_and_memory_stays_flat(self):
        game = self.start_and_show(frames=2)
        pilot = Pilot(game, HOVER)
        start = time.monotonic()
        next_sample = start
        samples = []  # (seconds, frames, resident kB)
        while time.monotonic() - start < SECONDS:
            now = time.monotonic()
            if now >= next_sample:
                samples.append((now - start, game.frame_lines(), resident_kb(game.proc.pid)))
                next_sample += SAMPLE
            time.sleep(0.05)
        pilot.land()
        self.assertEqual(game.close_and_wait(), 0)

        for (t0, f0, _), (t1, f1, _) in zip(samples, samples[1:]):
            self.assertGreater(f1, f0, f"no frames between {t0:.0f} s and {t1:.0f} s")
        settled = [rss for t, _, rss in samples if t >= WARM_UP]
        frames = samples[-1][1]
        print(f"soak: {SECONDS} s, {frames} frames ({frames / samples[-1][0]:.1f} per second), "
              f"resident {settled[0] / 1024:.1f} MiB after warm-up, at most {max(settled) / 1024:.1f} MiB")
        self.assertLessEqual(max(settled) - settled[0], RSS_GROWTH_KB,
                             [rss for _, _, rss in samples])


if __name__ == "__main__":
    unittest.main()
