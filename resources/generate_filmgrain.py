#!/usr/bin/env python3
"""Writes res/img/filmgrain.jpg, the grain the film grain tool lays over a photo in the
overlay mode: seeded noise around mid grey (which the overlay mode leaves as it is),
softened by a small blur that wraps around the edges, so that the picture tiles
without seams. Needs cjpeg (package libjpeg-turbo-progs); run it again after a change
(the output does not vary between runs)."""
import os
import random
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "res", "img", "filmgrain.jpg")
SIZE = 512
SPREAD = 22.0  # standard deviation of the noise before the blur, in grey levels


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


def main():
    rng = random.Random(0x6A41)
    noise = [[rng.gauss(0.0, SPREAD) for _ in range(SIZE)] for _ in range(SIZE)]
    # [1 2 1] / 4 along the rows, then along the columns, wrapping around.
    rows = [[(r[x - 1] + 2.0 * r[x] + r[(x + 1) % SIZE]) / 4.0 for x in range(SIZE)] for r in noise]
    soft = [[(rows[y - 1][x] + 2.0 * rows[y][x] + rows[(y + 1) % SIZE][x]) / 4.0 for x in range(SIZE)]
            for y in range(SIZE)]
    # The blur narrows the spread by about 0.61; bring it back.
    pixels = bytearray(clamp(128.0 + v / 0.61) for row in soft for v in row)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with tempfile.NamedTemporaryFile(suffix=".pgm") as pgm:
        pgm.write(b"P5\n%d %d\n255\n" % (SIZE, SIZE) + bytes(pixels))
        pgm.flush()
        with open(OUT + ".tmp", "wb") as out:
            subprocess.run(["cjpeg", "-quality", "92", "-optimize", pgm.name], stdout=out, check=True)
    os.replace(OUT + ".tmp", OUT)


if __name__ == "__main__":
    main()
