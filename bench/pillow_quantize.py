#!/usr/bin/python3
"""Pillow's peers of the program's conversions, on the stored picture and its tilings.

Quantize: Image.quantize(palette=..., dither=NONE) to the halftone palette (24 -> 8 bits);
expand: Image.convert("RGB") of the quantized picture (8 -> 24 bits). Needs python3-pil.
Run from anywhere with Debian's /usr/bin/python3:

  bench/pillow_quantize.py          the stored picture: cold and warm times, and the pixels it
                                    gives a colour farther than the nearest one (least squared
                                    distance, as the program matches)
  bench/pillow_quantize.py --serve  for pixel_bench: reads lines "quantize|expand SCALE CALLS"
                                    and answers each with the best of CALLS warm calls in
                                    seconds, on the picture tiled to SCALE (1, 16, 256) times
                                    its area; "once quantize|expand SCALE" answers with the
                                    time of one warm call, so that pixel_bench can time its
                                    own change and Pillow's in turn
"""
import sys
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

STORED = Path(__file__).resolve().parent.parent / "resources" / "portrait.bmp"


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b))


def palette_image():
    image = Image.new("P", (1, 1))
    image.putpalette([c for entry in PALETTE for c in entry])
    return image


def tiled(picture, scale):
    side = {1: 1, 16: 4, 256: 16}[scale]
    if side == 1:
        return picture
    big = Image.new("RGB", (picture.width * side, picture.height * side))
    for ty in range(side):
        for tx in range(side):
            big.paste(picture, (tx * picture.width, ty * picture.height))
    return big


def best(call, calls):
    fastest = float("inf")
    for _ in range(calls):
        start = time.perf_counter()
        call()
        fastest = min(fastest, time.perf_counter() - start)
    return fastest


def serve():
    stored = Image.open(STORED).convert("RGB")
    palette = palette_image()
    pictures, quantized = {}, {}
    for line in sys.stdin:
        words = line.split()
        if words[0] == "once":
            what, scale, calls = words[1], words[2], 1
        else:
            what, scale, calls = words
        scale, calls = int(scale), int(calls)
        if scale not in pictures:
            pictures[scale] = tiled(stored, scale)
            quantized[scale] = pictures[scale].quantize(palette=palette, dither=Image.Dither.NONE)
        picture = pictures[scale]
        if what == "quantize":
            seconds = best(lambda: picture.quantize(palette=palette, dither=Image.Dither.NONE), calls)
        else:
            seconds = best(lambda: quantized[scale].convert("RGB"), calls)
        print(f"{seconds:.9f}", flush=True)


def main():
    picture = Image.open(STORED).convert("RGB")
    palette = palette_image()

    start = time.perf_counter()
    quantized = picture.quantize(palette=palette, dither=Image.Dither.NONE)
    cold = time.perf_counter() - start
    warm = best(lambda: picture.quantize(palette=palette, dither=Image.Dither.NONE), 200)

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
    serve() if sys.argv[1:] == ["--serve"] else main()
