#!/usr/bin/python3
"""Pictures for the picture reader's tests, made by Pillow (and by hand where Pillow cannot
write the layout), each beside the pixels it must read as, worked out here on its own.

  picture_files.py make DIR      writes NAME and NAME.rgb for each picture: "W H\\n", then W*H
                                 red, green, blue bytes, top row first, alpha flattened over
                                 white; and NAME and NAME.pal for each colour table: "r g b" lines
  picture_files.py readback FILE prints what Pillow and ImageMagick read from an indexed picture:
                                 "size W H", "mode M", "pillow-palette N r g b ...",
                                 "magick-palette N r g b ...", "indexes i i i ..."
"""
import io
import random
import re
import struct
import subprocess
import sys
import zlib
from fractions import Fraction
from pathlib import Path

from PIL import Image, ImageOps

W, H = 7, 5  # odd, so rows are padded in BMP and in our storage
rng = random.Random(20)


def over_white(c, a):
    """round((c*a + 255*(255-a)) / 255), halves up, in exact arithmetic."""
    return int(Fraction(c * a + 255 * (255 - a), 255) + Fraction(1, 2))


def to8(v):
    """A 16-bit channel to 8, to nearest, halves up, in exact arithmetic."""
    return int(Fraction(v * 255, 65535) + Fraction(1, 2))


def write_expected(path, width, height, rgba):
    """rgba: rows of (r, g, b, a) at 8 bits, non-premultiplied."""
    out = bytearray(f"{width} {height}\n".encode())
    for r, g, b, a in rgba:
        out += bytes((over_white(r, a), over_white(g, a), over_white(b, a)))
    Path(str(path) + ".rgb").write_bytes(out)


def expected_from_pillow(path, image):
    rgba = image.convert("RGBA")
    write_expected(path, rgba.width, rgba.height, list(rgba.getdata()))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_by_hand(width, height, colour_type, depth, rows, plte=None):
    """rows: the raw bytes of each row, without the filter byte."""
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if plte is not None:
        out += png_chunk(b"PLTE", bytes(c for entry in plte for c in entry))
    out += png_chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows)))
    return out + png_chunk(b"IEND", b"")


def random_rgba(n, alphas=(0, 1, 127, 128, 254, 255)):
    return [(rng.randrange(256), rng.randrange(256), rng.randrange(256), rng.choice(alphas)) for _ in range(n)]


def sixteen_bit(folder, name, channels):
    # Values around the halfway points of the 16-to-8 rounding, and random ones.
    near = [0, 128, 129, 257 + 128, 257 + 129, 65535 - 129, 65535 - 128, 65535]
    values = [[rng.choice(near) if rng.random() < 0.5 else rng.randrange(65536) for _ in range(channels)]
              for _ in range(W * H)]
    rows = [b"".join(struct.pack(">" + "H" * channels, *values[y * W + x]) for x in range(W)) for y in range(H)]
    (folder / name).write_bytes(png_by_hand(W, H, 6 if channels == 4 else 2, 16, rows))
    rgba = [tuple(to8(v) for v in value) + (() if channels == 4 else (255,)) for value in values]
    write_expected(folder / name, W, H, rgba)


def bmp_top_down(folder, name, image):
    """A 24-bit BMP with a negative height: rows top-down."""
    stride = (3 * image.width + 3) // 4 * 4
    pixels = b"".join(bytes(c for p in image.crop((0, y, image.width, y + 1)).getdata() for c in p[::-1])
                      .ljust(stride, b"\0") for y in range(image.height))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, image.width, -image.height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    (folder / name).write_bytes(header + info + pixels)
    expected_from_pillow(folder / name, image)


def make(folder):
    folder.mkdir(parents=True, exist_ok=True)
    rgba = Image.new("RGBA", (W, H))
    rgba.putdata(random_rgba(W * H))
    rgb = rgba.convert("RGB")

    def save(name, image, **options):
        image.save(folder / name, **options)
        expected_from_pillow(folder / name, Image.open(folder / name))

    save("rgb.png", rgb)
    save("rgba.png", rgba)
    save("grey.png", rgb.convert("L"))
    grey_alpha = Image.merge("LA", (rgb.convert("L"), rgba.getchannel("A")))
    save("grey-alpha.png", grey_alpha)
    sixteen_bit(folder, "rgb16.png", 3)
    sixteen_bit(folder, "rgba16.png", 4)
    grey16 = [rng.choice([128, 129, 65535 - 128, 65535]) if rng.random() < 0.5 else rng.randrange(65536) for _ in range(W * H)]
    rows = [b"".join(struct.pack(">H", v) for v in grey16[y * W:(y + 1) * W]) for y in range(H)]
    (folder / "grey16.png").write_bytes(png_by_hand(W, H, 0, 16, rows))
    write_expected(folder / "grey16.png", W, H, [(to8(v),) * 3 + (255,) for v in grey16])
    indexed = rgb.quantize(16)
    save("indexed.png", indexed)
    save("indexed-transparent.png", indexed, transparency=bytes([0, 128, 255] * 5 + [64]))
    save("bottom-up.bmp", rgb)
    bmp_top_down(folder, "top-down.bmp", rgb)
    save("indexed.bmp", indexed)
    save("grey.bmp", rgb.convert("L"))

    # With Qt's image-format plugins: lossless WebP with alpha, and TIFF at 8 and 16 bits.
    save("lossless.webp", rgba, lossless=True, exact=True)
    save("rgba.tiff", rgba)
    Image.frombytes("I;16", (W, H), b"".join(struct.pack("<H", v) for v in grey16)).save(folder / "grey16.tiff")
    write_expected(folder / "grey16.tiff", W, H, [(to8(v),) * 3 + (255,) for v in grey16])

    # A JPEG of flat 8 x 8 blocks stored 32 x 16, with Exif orientation 6 (turned a quarter
    # clockwise to show): shown 16 x 32. Pillow decodes it with the same libjpeg.
    blocks = Image.new("RGB", (32, 16))
    for by in range(2):
        for bx in range(4):
            blocks.paste((60 * bx, 200 - 90 * by, 40 + 50 * bx), (8 * bx, 8 * by, 8 * bx + 8, 8 * by + 8))
    exif = Image.Exif()
    exif[0x0112] = 6
    blocks.save(folder / "turned.jpg", quality=100, subsampling=0, exif=exif.tobytes())
    expected_from_pillow(folder / "turned.jpg", ImageOps.exif_transpose(Image.open(folder / "turned.jpg")))

    # Upright JPEGs, which libjpeg decodes straight into the bitmap: colour at 4:2:0 and 4:4:4,
    # progressive, grey, and one whose Exif orientation says upright.
    noise = Image.new("RGB", (W, H))
    noise.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(W * H)])
    save("photo.jpg", noise, quality=90)
    save("photo-444.jpg", noise, quality=95, subsampling=0)
    save("progressive.jpg", noise, quality=90, progressive=True)
    save("grey.jpg", noise.convert("L"), quality=90)
    upright = Image.Exif()
    upright[0x0112] = 1
    save("upright.jpg", noise, quality=90, exif=upright.tobytes())
    # Indexed PNGs of fewer bits a pixel.
    save("indexed-4bit.png", indexed, bits=4)
    save("indexed-1bit.png", rgb.quantize(2), bits=1)

    # A GIF of two frames: the first is read, its transparent index over white.
    first = indexed.copy()
    second = Image.new("P", (W, H), 3)
    second.putpalette(indexed.getpalette())
    first.save(folder / "two-frames.gif", save_all=True, append_images=[second], transparency=2, optimize=False)
    expected_from_pillow(folder / "two-frames.gif", Image.open(folder / "two-frames.gif"))

    # Too large, refused from the header: the pixels are a few compressed zero rows, never
    # enough for the size the header gives.
    def header_only(name, width, height):
        rows = [b"\0" * 3 * min(width, 1000)] * 4
        data = png_by_hand(width, height, 2, 8, rows)
        (folder / name).write_bytes(data)
    header_only("bomb.png", 100000, 100000)
    header_only("one-pixel-too-many.png", 16384, 8193)
    header_only("one-row-too-tall.png", 1, 65536)
    tallest = [bytes((y % 256, 0, 255 - y % 256)) for y in range(65535)]
    (folder / "tallest.png").write_bytes(png_by_hand(1, 65535, 2, 8, tallest))
    write_expected(folder / "tallest.png", 1, 65535, [(r, g, b, 255) for r, g, b in tallest])
    wide = Image.new("RGB", (40000, 1))
    wide.putdata([(x % 256, x // 256 % 256, 7) for x in range(40000)])
    save("widest-bmp.bmp", wide)
    info = struct.pack("<IiiHHIIiiII", 40, 60000, 60000, 1, 24, 0, 0, 3780, 3780, 0, 0)
    (folder / "bomb.bmp").write_bytes(struct.pack("<2sIHHI", b"BM", 1000, 0, 0, 54) + info + b"\0" * 946)

    # Colour tables: five entries with a repeat and an unused one, as written here by hand.
    table = [(10, 20, 30), (40, 50, 60), (10, 20, 30), (70, 80, 90), (1, 2, 3)]
    indexes = [bytes([x % 4 for x in range(W)]) for _ in range(H)]
    (folder / "table.png").write_bytes(png_by_hand(W, H, 3, 8, indexes, table))
    palette_image = Image.new("P", (W, H))
    palette_image.putpalette([c for entry in table for c in entry])
    palette_image.save(folder / "table.bmp")
    palette_image.save(folder / "table.gif", optimize=False)
    for name, entries in (("table.png", table), ("table.bmp", table), ("table.gif", table + [(0, 0, 0)] * 3)):
        (folder / (name + ".pal")).write_text("".join(f"{r} {g} {b}\n" for r, g, b in entries))


def readback(path):
    image = Image.open(path)
    image.load()
    print("size", image.width, image.height)
    print("mode", image.mode)
    palette = image.getpalette() or []
    print("pillow-palette", len(palette) // 3, *palette)
    verbose = subprocess.run(["identify", "-verbose", str(path)], check=True, capture_output=True, text=True).stdout
    entries = re.findall(r"^\s+\d+: \((\d+),(\d+),(\d+)\)", verbose.split("Colormap:", 1)[1], re.M) if "Colormap:" in verbose else []
    print("magick-palette", len(entries), *(c for e in entries for c in e))
    print("indexes", *image.getdata())


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(Path(sys.argv[2]))
    elif len(sys.argv) == 3 and sys.argv[1] == "readback":
        readback(Path(sys.argv[2]))
    else:
        sys.exit(__doc__)
