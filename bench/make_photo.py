#!/usr/bin/env python3
"""make_photo.py OUT WIDTH HEIGHT: a photograph-like JPEG of WIDTH x HEIGHT for pixel_bench.

A real photograph from a Debian package (plasma-workspace-wallpapers' forest canopy, else
python-matplotlib-data's portrait), its middle cut to the aspect asked and resized to the size
asked, saved at quality 90. Prints the source used; exits 1 when there is none or no Pillow.
"""
import sys
from pathlib import Path

SOURCES = [Path("/usr/share/wallpapers/Canopee/contents/images/3840x2160.png"),
           Path("/usr/share/wallpapers/MilkyWay/contents/images/5120x2880.png"),
           Path("/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg")]


def main():
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    try:
        from PIL import Image
    except ImportError:
        print("no Pillow")
        return 1
    source = next((s for s in SOURCES if s.exists()), None)
    if source is None:
        print("no photograph (scripts/setup.sh --bench)")
        return 1
    picture = Image.open(source).convert("RGB")
    # The largest middle part of the aspect asked, then the size asked.
    w, h = picture.size
    if w * height > h * width:
        cut = h * width // height
        picture = picture.crop(((w - cut) // 2, 0, (w - cut) // 2 + cut, h))
    else:
        cut = w * height // width
        picture = picture.crop((0, (h - cut) // 2, w, (h - cut) // 2 + cut))
    picture.resize((width, height), Image.Resampling.LANCZOS).save(out, quality=90)
    print(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
