#!/usr/bin/python3
"""Reads a picture or palette file back with an outside program and prints what it found, for
ReadBackTest.cpp to compare with the picture the program saved.

Usage: read_back.py pillow|magick PICTURE   or   read_back.py gpl PALETTE.gpl
Prints a header line, then raw bytes:
  pillow: "P W H\\n", W*H indexes top row first, the 768 bytes of the palette; or "RGB W H\\n" and
          W*H*3 bytes of red, green, blue
  magick: "RGB W H N\\n", W*H*3 bytes, then N colormap entries as red, green, blue (N is 0 for a
          picture without a colormap)
  gpl:    "GPL MODE\\n" (the raw mode, RGB) and the 768 bytes of the palette as Pillow's
          GimpPaletteFile gives it
Needs Debian's python3-pil (Pillow) and imagemagick."""

import re
import subprocess
import sys

tool, path = sys.argv[1], sys.argv[2]
out = sys.stdout.buffer

if tool == "pillow":
    from PIL import Image

    with Image.open(path) as image:
        image.load()
        if image.mode == "P":
            out.write(b"P %d %d\n" % image.size)
            out.write(image.tobytes())
            out.write(bytes(image.getpalette()[:768]).ljust(768, b"\0"))
        else:
            out.write(b"%s %d %d\n" % (image.mode.encode(), *image.size))
            out.write(image.tobytes())
elif tool == "magick":
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True).stdout.split()
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    verbose = subprocess.run(["identify", "-verbose", path], check=True, capture_output=True, text=True).stdout
    # The entries are the lines after "Colormap:", up to the next field (the histogram's lines
    # look the same).
    colormap = []
    if "\n  Colormap:\n" in verbose:
        for line in verbose.split("\n  Colormap:\n", 1)[1].splitlines():
            entry = re.match(r"\s+(\d+): \((\d+),(\d+),(\d+)\)", line)
            if not entry or int(entry[1]) != len(colormap):
                break
            colormap.append(tuple(map(int, entry.groups()[1:])))
    out.write(b"RGB %s %s %d\n" % (size[0], size[1], len(colormap)))
    out.write(pixels)
    out.write(bytes(v for entry in colormap for v in entry))
elif tool == "gpl":
    from PIL.GimpPaletteFile import GimpPaletteFile

    with open(path, "rb") as palette:
        data, rawmode = GimpPaletteFile(palette).getpalette()
    out.write(b"GPL %s\n" % rawmode.encode())
    out.write(data)
else:
    sys.exit("usage: read_back.py pillow|magick PICTURE | gpl PALETTE.gpl")
