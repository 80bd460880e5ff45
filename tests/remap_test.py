#!/usr/bin/python3
"""pixel-paths remap run as a user runs it, with no display at all: the outputs read back by
Pillow and ImageMagick (each pixel the exhaustive search's entry, the palette exactly in order and
count), the exit statuses with the failing files named, outputs that exist or are inputs, the
progress bar only on a terminal, Ctrl+C amid a batch, and no platform plugin loaded.

  remap_test.py PROGRAM [unittest arguments, e.g. Outputs]
"""
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import numpy as np
from PIL import Image

PROGRAM = None
# No display of any kind, and a platform that cannot load: any attempt to bring Qt's window
# system up would fail.
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
ENV["QT_QPA_PLATFORM"] = ""


def run(*args, cwd=None, env=None, timeout=120):
    return subprocess.run([PROGRAM, "remap", *map(str, args)], cwd=cwd, env=env or ENV, capture_output=True,
                          text=True, timeout=timeout)


def halftone():
    """The halftone palette, worked out here on its own."""
    default = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
               (192, 192, 192), (192, 220, 192), (166, 202, 240), (255, 251, 240), (160, 160, 164),
               (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
               (0, 255, 255), (255, 255, 255)]
    cube = [(51 * r, 51 * g, 51 * b) for r in range(6) for g in range(6) for b in range(6)]
    greys = [((51 * k + 2) // 5,) * 3 for k in range(1, 25) if k % 5]
    return default[:10] + cube + greys + default[10:]


def gpl(path, entries):
    path.write_text("GIMP Palette\nName: test\nColumns: 16\n# made by the test\n" +
                    "".join(f"{r} {g} {b}\tentry {i}\n" for i, (r, g, b) in enumerate(entries)))
    return path


def nearest(pixels, entries):
    """The exhaustive search: the least squared distance, the lowest index on a tie (argmin
    takes the first)."""
    flat = pixels.reshape(-1, 3).astype(np.int32)
    palette = np.array(entries, dtype=np.int32)
    out = np.empty(len(flat), dtype=np.int64)
    for start in range(0, len(flat), 8192):
        chunk = flat[start:start + 8192]
        distance = ((chunk[:, None, :] - palette[None, :, :]) ** 2).sum(axis=2)
        out[start:start + 8192] = distance.argmin(axis=1)
    return out


def many_colours(width=512, height=512):
    """Random colours, and a first row of the colours where ties and edges fall."""
    rng = np.random.default_rng(22)
    pixels = rng.integers(0, 256, size=(height, width, 3), dtype=np.uint8)
    levels = [0, 1, 25, 26, 50, 75, 102, 127, 128, 153, 225, 254, 255]
    edge = [(r, g, b) for r in levels for g in levels for b in levels][:width]
    pixels[0, :len(edge)] = edge
    return pixels


def magick_palette(path):
    verbose = subprocess.run(["identify", "-verbose", str(path)], check=True, capture_output=True, text=True).stdout
    assert "Colormap:" in verbose, "ImageMagick read no colour table"
    return [tuple(map(int, e)) for e in
            re.findall(r"^\s+\d+: \((\d+),(\d+),(\d+)\)", verbose.split("Colormap:", 1)[1], re.M)]


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="remap-"))

    def tearDown(self):
        for path in self.dir.rglob("*"):
            path.chmod(0o755 if path.is_dir() else 0o644)
        shutil.rmtree(self.dir)

    def picture(self, name, pixels):
        path = self.dir / name
        Image.fromarray(pixels).save(path)
        return path

    def assert_ok(self, result):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def hidden_files(self, folder=None):
        return [p.name for p in (folder or self.dir).iterdir() if p.name.startswith(".pixel-paths-")]


class Outputs(Folder):
    """Each output pixel is the exhaustive search's entry; the colour table is the palette, in
    order and count, as Pillow and ImageMagick read it."""

    def test_every_palette_both_types(self):
        rng = np.random.default_rng(7)
        random256 = [tuple(int(c) for c in rng.integers(0, 256, 3)) for _ in range(256)]
        ties = [(50 * r, 50 * g, 50 * b) for r in range(6) for g in range(6) for b in range(6)]
        ties = ties[100:] + ties[:130]  # repeats, some before their first occurrence
        clustered = [(100 + int(d[0]), 60 + int(d[1]), 200 + int(d[2])) for d in rng.integers(-4, 5, (40, 3))]
        palettes = {
            "halftone": ("halftone", halftone()),
            "random256": (gpl(self.dir / "random.gpl", random256), random256),
            "greys": (gpl(self.dir / "greys.gpl", [(i, i, i) for i in range(256)]), [(i, i, i) for i in range(256)]),
            "repeatsAndTies": (gpl(self.dir / "ties.gpl", ties), ties),
            "clustered": (gpl(self.dir / "clustered.gpl", clustered), clustered),
            "one": (gpl(self.dir / "one.gpl", [(10, 250, 30)]), [(10, 250, 30)]),
        }
        # A palette taken from an indexed PNG's table and a GIF's.
        table = [(255, 0, 0), (0, 0, 0), (255, 0, 0), (12, 200, 99), (255, 255, 255)]
        indexed = Image.new("P", (2, 2))
        indexed.putpalette([c for e in table for c in e])
        indexed.save(self.dir / "table.png")
        palettes["indexedPng"] = (self.dir / "table.png", table)

        pixels = many_colours()
        source = self.picture("many.png", pixels)
        for name, (palette, entries) in palettes.items():
            expected = nearest(pixels, entries)
            for kind in ("png", "bmp"):
                with self.subTest(palette=name, type=kind):
                    out = self.dir / f"{name}.{kind}"
                    self.assert_ok(run("-p", palette, "-o", out, source))
                    image = Image.open(out)
                    self.assertEqual(image.format, kind.upper())
                    self.assertEqual(image.size, (512, 512))
                    # Pillow takes a BMP whose table is the 256 greys in order for a grey picture.
                    self.assertEqual(image.mode, "L" if name == "greys" and kind == "bmp" else "P")
                    read = image.getpalette() if image.mode == "P" else [i for i in range(256) for _ in range(3)]
                    self.assertEqual([tuple(read[i:i + 3]) for i in range(0, len(read), 3)], entries)
                    self.assertEqual(magick_palette(out), entries)
                    got = np.array(image, dtype=np.int64).reshape(-1)
                    self.assertEqual(int((got != expected).sum()), 0, "pixels off the exhaustive search")

    def test_type_from_option_suffix_or_png_and_alpha_over_white(self):
        rgba = np.zeros((3, 5, 4), dtype=np.uint8)
        rgba[..., 0], rgba[..., 1], rgba[..., 2] = 200, 30, 90
        rgba[..., 3] = np.arange(15).reshape(3, 5) * 18
        source = self.picture("alpha.png", rgba)
        flat = rgba[..., :3].astype(np.int64) * rgba[..., 3:] + 255 * (255 - rgba[..., 3:].astype(np.int64))
        over_white = (2 * flat + 255) // 510  # round(x / 255), halves up
        expected = nearest(over_white, halftone())
        for args, name, kind in [((), "a.bmp", "BMP"), ((), "a.png", "PNG"), ((), "a.out", "PNG"),
                                 (("-f", "bmp"), "b.png", "BMP"), (("-f", "png"), "b.bmp", "PNG")]:
            with self.subTest(args=args, output=name):
                out = self.dir / name
                self.assert_ok(run(*args, "--force", "-o", out, source))
                image = Image.open(out)
                self.assertEqual(image.format, kind)
                self.assertEqual(list(np.array(image).reshape(-1)), list(expected))
        (self.dir / "d").mkdir()
        self.assert_ok(run("-f", "bmp", "-d", self.dir / "d", source, self.dir / "a.png"))
        self.assertEqual(sorted(p.name for p in (self.dir / "d").iterdir()), ["a.bmp", "alpha.bmp"])

    def test_stats(self):
        pixels = np.array([[(0, 0, 0), (3, 4, 0), (255, 255, 255), (250, 251, 252)]], dtype=np.uint8)
        source = self.picture("s.png", pixels)
        result = run("--stats", "-p", gpl(self.dir / "bw.gpl", [(0, 0, 0), (255, 255, 255), (0, 0, 0)]),
                     "-o", self.dir / "s8.png", source)
        self.assertEqual(result.returncode, 0, result.stderr)
        mean = (5 + (25 + 16 + 9) ** 0.5) / 4
        self.assertEqual(result.stdout, f"{source}：改變的像素 2／4，顏色 4 → 2 種，平均誤差 {mean:.3f}，最大誤差 7.071\n")


class Batch(Folder):
    """Exit statuses, failures named beside the files still done, outputs that exist or are inputs."""

    def test_missing_unreadable_and_good_inputs(self):
        good = [self.picture(f"good{i}.png", many_colours(33, 7)) for i in range(3)]
        damaged = self.dir / "damaged.png"
        damaged.write_bytes(good[0].read_bytes()[:60])
        (self.dir / "folder.png").mkdir()
        out = self.dir / "out"
        out.mkdir()
        result = run("-d", out, good[0], self.dir / "missing.png", damaged, good[1], self.dir / "folder.png", good[2])
        self.assertEqual(result.returncode, 1)
        lines = [line for line in result.stderr.splitlines() if not line.startswith("libpng")]
        self.assertEqual(len(lines), 3, result.stderr)
        for line, name in zip(sorted(lines), sorted(["missing.png」：檔案不存在", "damaged.png", "folder.png」：這是資料夾"])):
            self.assertTrue(line.startswith("pixel-paths remap: "), line)
        for name in ("missing.png」：檔案不存在", "damaged.png」", "folder.png」："):
            self.assertTrue(any(name in line for line in lines), (name, lines))
        self.assertEqual(sorted(p.name for p in out.iterdir()), ["good0.png", "good1.png", "good2.png"])
        self.assertEqual(result.stdout, "")

    def test_existing_output_without_and_with_force(self):
        source = self.picture("in.png", many_colours(9, 9))
        out = self.dir / "out.png"
        out.write_bytes(b"keep me")
        before = out.stat()
        result = run("-o", out, source)
        self.assertEqual(result.returncode, 1)
        self.assertIn("out.png」：檔案已經存在（要取代它，加上 --force）", result.stderr)
        self.assertEqual(out.read_bytes(), b"keep me")
        self.assertEqual(out.stat().st_mtime_ns, before.st_mtime_ns)
        self.assert_ok(run("--force", "-o", out, source))
        self.assertEqual(Image.open(out).mode, "P")
        self.assertEqual(self.hidden_files(), [])

    def test_an_input_is_never_an_output(self):
        source = self.picture("in.png", many_colours(9, 9))
        other = self.picture("in.bmp", many_colours(9, 9))
        original = source.read_bytes()
        (self.dir / "link.png").symlink_to(source)
        (self.dir / "hard.png").hardlink_to(source)
        cases = [("-o", source, source), ("-o", self.dir / "." / "in.png", source), ("-o", self.dir / "link.png", source),
                 ("-o", self.dir / "hard.png", source), ("-d", self.dir, other, source)]
        for args in cases:
            for force in ((), ("--force",)):
                with self.subTest(args=args, force=force):
                    result = run(*force, *args)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn("它是輸入的圖片之一，輸入不會被取代", result.stderr)
                    self.assertEqual(source.read_bytes(), original)

    def test_two_inputs_one_output(self):
        (self.dir / "a").mkdir()
        (self.dir / "b").mkdir()
        first = self.picture("a/x.png", many_colours(5, 5))
        second = self.picture("b/x.bmp", many_colours(6, 6))
        result = run("-d", self.dir, first, second)
        self.assertEqual(result.returncode, 1)
        self.assertIn("同一批裡前面另一張圖片也要寫到這裡", result.stderr)
        self.assertEqual(Image.open(self.dir / "x.png").size, (5, 5))

    def test_bad_palettes_fail_before_any_output(self):
        source = self.picture("in.png", many_colours(4, 4))
        (self.dir / "bad.gpl").write_text("GIMP Palette\n1 2 3\n4 5 999\n")
        for palette, reason in [(self.dir / "bad.gpl", "bad.gpl:3:5: 藍色值「999」超出 0 到 255"),
                                (self.dir / "none.gpl", "none.gpl」：檔案不存在"),
                                (source, "in.png」讀取色盤")]:
            with self.subTest(palette=palette):
                result = run("-p", palette, "-d", self.dir / "never", source)
                self.assertEqual(result.returncode, 1)
                self.assertIn(reason, result.stderr)
                self.assertFalse((self.dir / "never").exists())

    def test_usage_errors(self):
        source = self.picture("in.png", many_colours(4, 4))
        cases = {
            "nothing": [],
            "noOutput": [source],
            "noInput": ["-o", self.dir / "o.png"],
            "twoInputsOneOutput": ["-o", self.dir / "o.png", source, source],
            "outputAndFolder": ["-o", self.dir / "o.png", "-d", self.dir, source],
            "unknownOption": ["--frobnicate", "-o", self.dir / "o.png", source],
            "otherType": ["-f", "gif", "-o", self.dir / "o.png", source],
            "noJobs": ["-j", "0", "-o", self.dir / "o.png", source],
            "jobsNotANumber": ["-j", "many", "-o", self.dir / "o.png", source],
            "missingValue": ["-o"],
        }
        for name, args in cases.items():
            with self.subTest(name):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("\nUsage: pixel-paths remap [-p PALETTE] [-f png|bmp] [-j N] [--force] [-q] [--stats] "
                              "-o OUTPUT INPUT\n", result.stderr)
                self.assertEqual(result.stdout, "")
        self.assertFalse((self.dir / "o.png").exists())
        help = run("--help")
        self.assertEqual(help.returncode, 0)
        self.assertTrue(help.stdout.startswith("Usage: pixel-paths remap "))
        top = subprocess.run([PROGRAM, "--help"], env=ENV, capture_output=True, text=True)
        self.assertIn("pixel-paths remap ", top.stdout)


class Terminal(Folder):
    """The progress bar goes to a terminal, and only there; -q leaves only errors."""

    def run_on_terminal(self, *args, stdout_too=False):
        leader, follower = pty.openpty()
        process = subprocess.Popen([PROGRAM, "remap", *map(str, args)], env=ENV, stdin=subprocess.DEVNULL,
                                   stdout=follower if stdout_too else subprocess.PIPE, stderr=follower)
        os.close(follower)
        seen = b""
        while True:
            ready, _, _ = select.select([leader], [], [], 60)
            if not ready:
                break
            try:
                chunk = os.read(leader, 65536)
            except OSError:  # the program closed its end
                break
            if not chunk:
                break
            seen += chunk
        os.close(leader)
        process.communicate(timeout=60)
        return process.returncode, seen.decode()

    def test_bar_on_a_terminal_only(self):
        inputs = [self.picture(f"p{i}.png", many_colours(64, 64)) for i in range(5)]
        out = self.dir / "out"
        out.mkdir()
        status, seen = self.run_on_terminal("-j", "2", "-d", out, *inputs)
        self.assertEqual(status, 0, seen)
        self.assertIn("\r\x1b[K[", seen)
        self.assertRegex(seen, r"\[#{24}\] 5/5 個檔案  每秒 [0-9.]+ 百萬像素  剩下約 0:00\r?\n$")

        status, seen = self.run_on_terminal("-q", "--force", "-d", out, *inputs)
        self.assertEqual((status, seen), (0, ""))
        status, seen = self.run_on_terminal("-q", "-d", out, inputs[0], self.dir / "missing.png")
        self.assertEqual(status, 1)
        self.assertNotIn("個檔案", seen)
        self.assertEqual(len(seen.splitlines()), 2, seen)  # the existing output and the missing input

        result = run("--force", "-d", out, *inputs)  # standard error a pipe: nothing
        self.assert_ok(result)

        # --stats on the same terminal: each line of figures on a line of its own, never after the bar.
        status, seen = self.run_on_terminal("--stats", "--force", "-d", out, *inputs, stdout_too=True)
        self.assertEqual(status, 0, seen)
        figures = re.findall(r"(?:^|\n|\x1b\[K)(/\S+\.png)：改變的像素 \d+／4096，", seen)
        self.assertEqual(sorted(figures), sorted(map(str, inputs)), seen)
        self.assertNotRegex(seen, r"剩下約 [0-9:-]+/")


class Interrupt(Folder):
    """Ctrl+C amid a batch ends the program at once; the outputs written stay whole, no partial
    or hidden file is left."""

    def test_ctrl_c_mid_batch(self):
        rng = np.random.default_rng(3)
        noise = self.picture("noise.bmp", rng.integers(0, 256, size=(1200, 1400, 3), dtype=np.uint8))
        inputs = [noise]
        for i in range(1, 48):
            copy = self.dir / f"noise{i}.bmp"
            shutil.copyfile(noise, copy)
            inputs.append(copy)
        out = self.dir / "out"
        out.mkdir()
        gpl(self.dir / "random.gpl", [tuple(int(c) for c in rng.integers(0, 256, 3)) for _ in range(200)])
        process = subprocess.Popen([PROGRAM, "remap", "-q", "-j", "12", "-p", self.dir / "random.gpl", "-d", out,
                                    *inputs], env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The signal comes once an output is done and while another is being written, its hidden
        # file in the folder.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            names = os.listdir(out)
            if any(n.endswith(".png") for n in names) and any(n.startswith(".pixel-paths-") for n in names):
                break
        else:
            self.fail("no output was being written")
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        _, stderr = process.communicate(timeout=30)
        self.assertLess(time.monotonic() - sent, 2, "did not stop at once")
        self.assertIn(process.returncode, (-signal.SIGINT, 130), stderr)
        self.assertEqual(self.hidden_files(out), [])
        written = [p for p in out.iterdir()]
        self.assertGreater(len(written), 0)
        self.assertLess(len(written), len(inputs), "the batch was done before the signal")
        for path in written:
            image = Image.open(path)
            image.load()  # a partial file fails here
            self.assertEqual((image.mode, image.size, len(image.getpalette()) // 3), ("P", (1400, 1200), 200))


class NoDisplay(Folder):
    """No display, a platform that would not load, and no platform plugin touched."""

    def test_no_platform_plugin(self):
        source = self.picture("in.png", many_colours(16, 16))
        env = dict(ENV, QT_QPA_PLATFORM="no-such-platform", QT_DEBUG_PLUGINS="1")
        result = run("-o", self.dir / "o.png", source, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("platforms", result.stderr)
        self.assertNotIn("qt.qpa", result.stderr)
        if shutil.which("strace"):
            trace = self.dir / "trace"
            # LeakSanitizer cannot run under ptrace.
            asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
            traced = subprocess.run(["strace", "-f", "-e", "trace=openat", "-o", trace, PROGRAM, "remap", "--force",
                                     "-o", self.dir / "o.png", source], env=dict(env, ASAN_OPTIONS=asan),
                                    capture_output=True, text=True)
            self.assertEqual(traced.returncode, 0, traced.stderr)
            opened = trace.read_text()
            self.assertNotIn("/platforms/", opened)
            self.assertNotIn("libqxcb", opened)
            self.assertNotIn("libqwayland", opened)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
