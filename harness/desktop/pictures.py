"""A screenshot's pixels, from X or a PNG, and what a player sees in them:
the sky, the aircraft, the overlay's letters, the towers."""
import re
import subprocess

# Where a pixel's red, green and blue bytes lie in a picture's data, and
# how many bytes a pixel takes.
BGRX = (2, 1, 0, 4)  # what X gives
RGB = (0, 1, 2, 3)  # what a PNG decodes to


class Picture:
    """A screenshot's pixels, read as RGB: from X (32-bit BGRX) or a PNG."""

    def __init__(self, width, height, data, layout=BGRX):
        self.width, self.height, self.data = width, height, bytes(data)
        self.red, self.green, self.blue, self.stride = layout

    @staticmethod
    def from_png(path):
        return Picture.from_array(read_png(path))

    @staticmethod
    def from_array(rgb):
        """From a numpy array of rows of RGB pixels."""
        height, width = rgb.shape[:2]
        return Picture(width, height, rgb.tobytes(), RGB)

    def pixel(self, x, y):
        i = (y * self.width + x) * self.stride
        return (self.data[i + self.red], self.data[i + self.green], self.data[i + self.blue])

    def array(self):
        """The pixels as a numpy array of rows of RGB."""
        import numpy as np  # only the tests that count pixels in bulk need it
        pixels = np.frombuffer(self.data, dtype=np.uint8).reshape(self.height, self.width, self.stride)
        return pixels[:, :, [self.red, self.green, self.blue]]

    def region(self, x0, y0, x1, y1, step=1):
        for y in range(y0, y1, step):
            for x in range(x0, x1, step):
                yield self.pixel(x, y)

    def save_png(self, path):
        """Writes the picture as PNG through ImageMagick (PPM in between)."""
        import os
        rgb = bytearray()
        for y in range(self.height):
            for x in range(self.width):
                rgb += bytes(self.pixel(x, y))
        ppm = path + ".ppm"
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(rgb))
        subprocess.run(["convert", ppm, "-strip", path], check=True)
        os.remove(ppm)


def read_png(path):
    """A PNG file as a numpy array of rows of RGB pixels (through ImageMagick)."""
    import numpy as np
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    # Exactly one whitespace byte ends the header: the first pixel may itself be a space or newline.
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    assert header, ppm[:20]
    width, height = int(header.group(1)), int(header.group(2))
    return np.frombuffer(ppm, dtype=np.uint8, offset=header.end()).reshape(height, width, 3)


SKY = (0.445, 0.717, 0.867)  # the scene's clear colour
SKY_RGB = tuple(round(c * 255) for c in SKY)
LETTER_RGB = (255, 214, 46)  # the overlay's letter colour


def is_sky(rgb, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, SKY_RGB))


def sky_share(picture, step=8):
    """How much of the picture is the clear colour."""
    pixels = list(picture.region(0, 0, picture.width, picture.height, step))
    return sum(1 for p in pixels if is_sky(p)) / len(pixels)


def is_aircraft(rgb):
    """The aircraft's red, lit or in its own shade; nothing else in the
    game is red."""
    r, g, b = rgb
    return r >= 60 and r > 2 * g and r > 2 * b


def is_letter(rgb, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, LETTER_RGB))


AIRCRAFT_BAND = 160  # px each side of the middle: the aircraft, tilted or not


def aircraft_rows(picture, step=2):
    """Screen rows (top = 0) where aircraft-red pixels are, over the middle band."""
    rows = []
    for y in range(0, picture.height, step):
        for x in range(picture.width // 2 - AIRCRAFT_BAND, picture.width // 2 + AIRCRAFT_BAND, step):
            if is_aircraft(picture.pixel(x, y)):
                rows.append(y)
                break
    return rows


def letter_pixels(picture, step=4):
    return sum(1 for p in picture.region(0, 0, picture.width, picture.height, step) if is_letter(p))


def runs(picture, y, keep):
    """Horizontal runs [x0, x1) of row y whose pixels satisfy keep(rgb)."""
    out, start = [], None
    for x in range(picture.width):
        k = keep(picture.pixel(x, y))
        if k and start is None:
            start = x
        elif not k and start is not None:
            out.append((start, x))
            start = None
    if start is not None:
        out.append((start, picture.width))
    return out


# Whether presses made the aircraft climb, told from pictures in order (the
# frame that first shows a flap can come late on a busy machine): falling,
# a later picture never shows it higher than an earlier one. A climb shows
# it about 70 px higher at its top than just before the flap; the crash's
# camera shake moves the picture by at most 22 px.
CLIMB_SEEN = 30  # px


def climb(rows):
    """The most a later row lies above an earlier one (rows grow downwards)."""
    best, lowest = 0.0, None
    for row in rows:
        if lowest is not None:
            best = max(best, lowest - row)
        lowest = row if lowest is None else max(lowest, row)
    return best
