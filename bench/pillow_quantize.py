#!/usr/bin/python3
"""Pillow's quantize to the halftone palette, on the stored picture, for the record.

Times Image.quantize(palette=..., dither=NONE) cold (the first call) and warm (the best of
later calls on the same palette), and counts the pixels it gives a colour farther than the
nearest one (least squared distance, as the program matches). Needs python3-pil.
Run from the project's root: bench/pillow_quantize.py (Debian's /usr/bin/python3)
"""
import time
from pathlib import Path

from PIL import Image

# The program's halftone palette (platform/graphics/Palette.h).
DEFAULT = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (192, 220, 192), (166, 202, 240), (255, 251, 240),
           (160, 160, 164), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
           (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
PALETTE = (DEFAULT[:10]
           + [(51 * r, 51 * g, 51 * b) for r in range(6) for g in range(6) for b in range(6)]
           + [((51 * k + 2) // 5,) * 3 for k in range(1, 25) if k % 5]
           + DEFAULT[10:])
assert len(PALETTE) == 256


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b))


def main():
    picture = Image.open(Path(__file__).resolve().parent.parent / "resources" / "portrait.bmp").convert("RGB")
    palette_image = Image.new("P", (1, 1))
    palette_image.putpalette([c for entry in PALETTE for c in entry])

    start = time.perf_counter()
    quantized = picture.quantize(palette=palette_image, dither=Image.Dither.NONE)
    cold = time.perf_counter() - start
    warm = float("inf")
    for _ in range(200):
        start = time.perf_counter()
        picture.quantize(palette=palette_image, dither=Image.Dither.NONE)
        warm = min(warm, time.perf_counter() - start)

    nearest = {}
    farther = 0
    for colour, index in zip(picture.getdata(), quantized.getdata()):
        if colour not in nearest:
            nearest[colour] = min(distance(colour, entry) for entry in PALETTE)
        farther += distance(colour, PALETTE[index]) > nearest[colour]

    pixels = picture.width * picture.height
    print(f"Pillow {Image.__version__} quantize, {picture.width} x {picture.height} = {pixels} pixels, "
          f"{len(nearest)} colours")
    print(f"  first call (cold):          {cold * 1e3:8.3f} ms")
    print(f"  best of 200 later (warm):   {warm * 1e3:8.3f} ms")
    print(f"  pixels given a farther colour: {farther}")


if __name__ == "__main__":
    main()
