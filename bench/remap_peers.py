#!/usr/bin/python3
"""`pixel-paths remap` beside the tools a user would use instead, on real photographs.

The corpus: photographs of Debian's plasma-workspace-wallpapers (scripts/setup.sh --bench
installs it), from 1080 x 1920 to 5120 x 2880, each decoded once to a PNG that every tool reads.
The palettes: the halftone palette, and a 256-colour .gpl (Pillow's median cut of another
photograph of the package). The peers, run as their users run them, each a whole process:
  ImageMagick  convert IN -dither None -remap PALETTE.png OUT.png
  Pillow       Image.open(IN).convert("RGB").quantize(palette=..., dither=NONE).save(OUT)
  libimagequant  bench/liq_remap (every entry a fixed colour, as many colours as entries)
  pngquant     pngquant --map PALETTE.png --nofs -o OUT IN (an option its help does not list)
Peak memory is GNU time's (Debian's `time`) maximum resident size of the process. Each round
times, file by file, the program and then each peer in turn (A, B, A, B ...), so
each target's per-round ratio compares two jobs that shared the machine's state; a target is
met when the interquartile range of those ratios is all on its side, missed when all of it is
on the other, else it has no verdict. Wrong pixels are counted against the exhaustive search
(bench/remap_probe): a pixel is wrong when its colour is farther than the nearest entry.

  bench/remap_peers.py [--rounds=N] [--files=N] [--smoke] [--build=DIR] [--json=PATH]
--files=N takes the N - 1 smallest photographs and the largest; --smoke is one round of the
smallest and the largest.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from pillow_quantize import PALETTE as HALFTONE  # noqa: E402

WALLPAPERS = Path("/usr/share/wallpapers")
# Photographs only (the package's other pictures are drawn), smallest first; the package's
# smaller sizes of most of them are links to the 2560 x 1600 file.
CORPUS = [("MilkyWay", "1080x1920.png"), ("Path", "2560x1600.jpg"), ("FallenLeaf", "2560x1600.jpg"),
          ("ColorfulCups", "2560x1600.jpg"), ("BytheWater", "2560x1600.jpg"), ("Canopee", "3840x2160.png"),
          ("MilkyWay", "5120x2880.png")]
# The .gpl palette's source, a photograph not in the corpus.
PALETTE_SOURCE = ("Autumn", "2560x1600.jpg")
CORES = len(os.sched_getaffinity(0))

PILLOW_PEER = """
import sys
from PIL import Image
palette_file, source, target = sys.argv[1:]
entries = [int(v) for line in open(palette_file) for v in line.split()[:3] if line[:1].isdigit() or line[:1] == " "]
palette = Image.new("P", (1, 1))
palette.putpalette(entries)
Image.open(source).convert("RGB").quantize(palette=palette, dither=Image.Dither.NONE).save(target)
"""


def quantile(values, q):
    values = sorted(values)
    if not values:
        return 0.0
    at = q * (len(values) - 1)
    below = int(at)
    above = min(len(values) - 1, below + 1)
    return values[below] + (at - below) * (values[above] - values[below])


def verdict(ratios, at_most, limit):
    if len(ratios) < 7:
        return "no verdict: fewer than 7 rounds"
    low, high = quantile(ratios, 0.25), quantile(ratios, 0.75)
    meets = (lambda r: r <= limit) if at_most else (lambda r: r >= limit)
    if meets(high if at_most else low):
        return "met"
    if not meets(low if at_most else high):
        return "NOT met"
    return "no verdict: IQR straddles the target"


def run_measured(argv, scratch):
    """Runs argv, giving its seconds and its own peak memory (KB). GNU time, a small process,
    starts it: a child forked from this one (which holds the decoded pictures) would count
    this one's pages in its peak."""
    report = scratch / "peak.txt"
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report), *map(str, argv)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, argv))} failed ({result.returncode}): "
                           f"{result.stderr.decode(errors='replace')[:300]}")
    return seconds, int(report.read_text().split()[-1])


def run_all(argvs, jobs):
    """Runs every argv, `jobs` at a time; gives the seconds until the last has ended."""
    start = time.perf_counter()
    running = []
    pending = list(argvs)
    while pending or running:
        while pending and len(running) < jobs:
            running.append(subprocess.Popen(pending.pop(0), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        pid, status = os.wait()
        for p in running:
            if p.pid == pid:
                running.remove(p)
                if os.waitstatus_to_exitcode(status) != 0:
                    raise RuntimeError(f"{p.args[0]} failed in a batch")
                p.returncode = 0
                break
    return time.perf_counter() - start


class Probe:
    """bench/remap_probe kept alive, asked one line at a time."""

    def __init__(self, path):
        self.process = subprocess.Popen([str(path)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().split()


def write_gpl(path, entries, label):
    with open(path, "w") as f:
        f.write("GIMP Palette\n")
        for i, (r, g, b) in enumerate(entries):
            f.write(f"{r:3d} {g:3d} {b:3d}\t{label} {i}\n")


def write_palette_png(path, entries):
    image = Image.new("P", (16, 16))
    image.putpalette([c for e in entries for c in e] + [0] * (3 * (256 - len(entries))))
    image.putdata([i % len(entries) for i in range(256)])
    image.convert("RGB").save(path)


def prepare(work, count):
    corpus = []
    chosen = CORPUS if count >= len(CORPUS) else CORPUS[:max(0, count - 1)] + CORPUS[-1:]  # the largest always
    for name, file in chosen:
        target = work / f"{name}-{file.split('.')[0]}.png"
        if not target.exists():
            Image.open(WALLPAPERS / name / "contents" / "images" / file).convert("RGB").save(target, compress_level=1)
        corpus.append(target)
    source = Image.open(WALLPAPERS / PALETTE_SOURCE[0] / "contents" / "images" / PALETTE_SOURCE[1]).convert("RGB")
    photo = source.quantize(256, method=Image.Quantize.MEDIANCUT).getpalette()[:768]
    photo = [tuple(photo[i:i + 3]) for i in range(0, 768, 3)]
    palettes = {}
    for label, entries in (("halftone", HALFTONE), ("photo256", photo)):
        write_gpl(work / f"{label}.gpl", entries, label)
        write_palette_png(work / f"{label}.png", entries)
        palettes[label] = (work / f"{label}.gpl", work / f"{label}.png")
    return corpus, palettes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--files", type=int, default=len(CORPUS))
    parser.add_argument("--smoke", action="store_true", help="one round of the smallest and the largest file")
    parser.add_argument("--build", default=str(HERE.parent / "build" / "default"))
    parser.add_argument("--json", default=None)
    args = parser.parse_args()
    if args.smoke:
        args.rounds, args.files = 1, 2
    build = Path(args.build)
    work = build / "bench" / "remap_corpus"
    work.mkdir(parents=True, exist_ok=True)
    out = Path(tempfile.mkdtemp(prefix="remap_peers_"))
    if not (WALLPAPERS / "Path").exists():
        print("remap peers: not run, plasma-workspace-wallpapers is not installed (scripts/setup.sh --bench)")
        return 0
    corpus, palettes = prepare(work, args.files)
    probe = Probe(build / "bench" / "remap_probe")
    program = build / "pixel-paths"
    ours_runs = program.exists() and subprocess.run([str(program), "remap", "--help"], capture_output=True).returncode == 0
    liq = build / "bench" / "liq_remap"

    def ours(label, gpl, png, source, target):
        palette = [] if label == "halftone" else ["-p", str(gpl)]
        return [str(program), "remap", *palette, "--force", "-q", "-o", str(target), str(source)]

    peers = {
        "ImageMagick": lambda label, gpl, png, s, t: ["/usr/bin/convert", str(s), "-dither", "None", "-remap", str(png), str(t)],
        "Pillow": lambda label, gpl, png, s, t: ["/usr/bin/python3", "-c", PILLOW_PEER, str(gpl), str(s), str(t)],
        "pngquant": lambda label, gpl, png, s, t: ["pngquant", "--map", str(png), "--nofs", "-f", "-o", str(t), str(s)],
    }
    if liq.exists():
        peers["libimagequant"] = lambda label, gpl, png, s, t: [str(liq), str(gpl), str(s), str(t)]
    if not shutil.which("pngquant"):
        del peers["pngquant"]
    tools = (["pixel-paths"] if ours_runs else []) + list(peers)
    command = {"pixel-paths": ours, **peers}

    pixels = sum(Image.open(p).width * Image.open(p).height for p in corpus)
    largest = max(Image.open(p).width * Image.open(p).height for p in corpus)
    print(f"remap peers: {len(corpus)} photographs, {pixels / 1e6:.1f} M pixels in all, the largest "
          f"{largest / 1e6:.1f} M; {args.rounds} rounds; {CORES} processors usable; load {os.getloadavg()}")
    if not ours_runs:
        print("  pixel-paths remap is not built in this tree: the peers are timed and counted, the program's "
              "remap step by bench/remap_probe; its whole-process targets are not run")

    figures = {}  # name -> list per round

    def add(name, value):
        figures.setdefault(name, []).append(value)

    pillow_palettes = {}
    for label, (gpl, _) in palettes.items():
        image = Image.new("P", (1, 1))
        image.putpalette([int(v) for line in open(gpl) if line[:1] in " 0123456789" for v in line.split()[:3]])
        pillow_palettes[label] = image
    decoded = {p: Image.open(p).convert("RGB") for p in corpus}

    for round_number in range(args.rounds):
        print(f"  round {round_number + 1} of {args.rounds} (load {os.getloadavg()[0]:.2f})", flush=True)
        for label, (gpl, png) in palettes.items():
            # The remap step alone: the program's match (one thread) and Pillow's quantize, in turn.
            ours_step = pool_step = pillow_step = 0.0
            for p in corpus:
                one, pool = map(float, probe.ask(f"step {p} {gpl}"))
                start = time.perf_counter()
                decoded[p].quantize(palette=pillow_palettes[label], dither=Image.Dither.NONE)
                pillow_step += time.perf_counter() - start
                ours_step += one
                pool_step += pool
            add(f"step/{label}/ours", ours_step / pixels)
            add(f"step/{label}/pool", pool_step / pixels)
            add(f"step/{label}/Pillow", pillow_step / pixels)
            add(f"ratio/step/{label}", ours_step / pillow_step)
            add(f"ratio/steppool/{label}", pool_step / pillow_step)
            # Whole processes at -j 1, file by file, each tool in turn.
            totals = dict.fromkeys(tools, 0.0)
            for p in corpus:
                for tool in tools:
                    target = out / f"{tool}-{label}-{p.stem}.png"
                    seconds, peak = run_measured(command[tool](label, gpl, png, p, target), out)
                    totals[tool] += seconds
                    if p == corpus[-1]:
                        add(f"peak_kb/{label}/{tool}", peak)
            for tool in tools:
                add(f"files_per_s/{label}/{tool}/j1", len(corpus) / totals[tool])
            if ours_runs:
                # The command's own memory: the same run on the palette's 16 x 16 picture.
                _, peak = run_measured(command["pixel-paths"](label, gpl, png, png, out / f"own-{label}.png"), out)
                add(f"peak_kb/{label}/pixel-paths/own", peak)
            if ours_runs:
                add(f"ratio/ImageMagick/{label}", totals["ImageMagick"] / totals["pixel-paths"])
            # All cores: the corpus over again until there is a file for each processor, `CORES` at
            # a time (the program by its own -j).
            batch = corpus * -(-CORES // len(corpus))
            for tool in tools:
                if tool == "pixel-paths":
                    jobs_dir = out / f"j-{label}"
                    jobs_dir.mkdir(exist_ok=True)
                    copies = []
                    for i, p in enumerate(batch):
                        link = out / f"in-{i}-{p.name}"
                        if not link.exists():
                            link.symlink_to(p)
                        copies.append(str(link))
                    palette = [] if label == "halftone" else ["-p", str(gpl)]
                    one = [[str(program), "remap", *palette, "--force", "-q", "-j", "1", "-d", str(jobs_dir), *copies]]
                    many = [[str(program), "remap", *palette, "--force", "-q", "-j", str(CORES), "-d", str(jobs_dir),
                             *copies]]
                    t1, tn = run_all(one, 1), run_all(many, 1)
                    add(f"files_per_s/{label}/{tool}/jN", len(batch) / tn)
                    add(f"ratio/jN/{label}", t1 / tn)
                else:
                    argvs = [command[tool](label, gpl, png, p, out / f"{tool}-{label}-{i}.png") for i, p in enumerate(batch)]
                    add(f"files_per_s/{label}/{tool}/jN", len(batch) / run_all(argvs, CORES))

    # Counted once, on the last round's outputs.
    wrong, sizes = {}, {}
    for label, (gpl, _) in palettes.items():
        for tool in tools:
            farther = foreign = size = 0
            for p in corpus:
                target = out / f"{tool}-{label}-{p.stem}.png"
                f, g = map(int, probe.ask(f"wrong {target} {p} {gpl}"))
                farther, foreign = farther + f, foreign + g
                size += target.stat().st_size
            wrong[(label, tool)] = (farther, foreign)
            sizes[(label, tool)] = size
        # Pillow's default save of the program's pixels, for the size target.
        if ours_runs:
            default_size = 0
            for p in corpus:
                default = out / f"default-{label}-{p.stem}.png"
                Image.open(out / f"pixel-paths-{label}-{p.stem}.png").save(default)
                default_size += default.stat().st_size
            sizes[(label, "Pillow's default save of the program's pixels")] = default_size

    med = statistics.median
    for label in palettes:
        print(f"\n {label} palette: whole processes (medians of {args.rounds} rounds), exactness, output")
        print(f"  {'tool':<16}{'files/s -j 1':>13}{'files/s -j ' + str(CORES):>15}{'peak MB':>9}{'output MB':>11}"
              f"{'wrong px':>12}{'not in palette':>16}")
        for tool in tools:
            farther, foreign = wrong[(label, tool)]
            print(f"  {tool:<16}{med(figures[f'files_per_s/{label}/{tool}/j1']):13.2f}"
                  f"{med(figures[f'files_per_s/{label}/{tool}/jN']):15.2f}"
                  f"{med(figures[f'peak_kb/{label}/{tool}']) / 1024:9.1f}{sizes[(label, tool)] / 1e6:11.2f}"
                  f"{farther:12d}{foreign:16d}")
        print(f"  remap step per pixel: the program {med(figures[f'step/{label}/ours']) * 1e9:.2f} ns on one thread, "
              f"{med(figures[f'step/{label}/pool']) * 1e9:.2f} ns on its pool; Pillow quantize "
              f"{med(figures[f'step/{label}/Pillow']) * 1e9:.2f} ns")

    print(f"\n Targets: per-round ratios, their median and IQR over {args.rounds} rounds")

    def target(what, name, at_most, limit):
        if name not in figures:
            print(f"  {what:<62} {'not run':>12}")
            return
        r = figures[name]
        print(f"  {what:<62} {quantile(r, 0.5):6.2f} x  IQR {quantile(r, 0.25):5.2f} - {quantile(r, 0.75):5.2f}   "
              f"target {'<=' if at_most else '>='} {limit:<4g} {verdict(r, at_most, limit)}")

    for label, limit in (("halftone", 0.5), ("photo256", 0.6)):
        target(f"remap step, one thread / Pillow quantize, per pixel, {label}", f"ratio/step/{label}", True, limit)
        target(f"remap step, its pool / Pillow quantize, per pixel, {label}", f"ratio/steppool/{label}", True, limit)
    for label in palettes:
        target(f"whole process -j 1: ImageMagick's time / the program's, {label}", f"ratio/ImageMagick/{label}", False, 5)
        target(f"-j {CORES} / -j 1, the program's files per second, {label}", f"ratio/jN/{label}", False,
               5 * CORES / 8 if CORES < 8 else 5)
    for label in palettes:
        if ours_runs:
            farther, foreign = wrong[(label, "pixel-paths")]
            print(f"  {'wrong pixels of the program, ' + label:<62} {farther:9d}     target 0: "
                  f"{'met' if farther == 0 and foreign == 0 else 'NOT met'}")
            peak = med(figures[f"peak_kb/{label}/pixel-paths"]) / 1024
            own = med(figures[f"peak_kb/{label}/pixel-paths/own"]) / 1024
            limit = 2.5 * largest * 3 / 2 ** 20 + own
            print(f"  {'peak memory per job, the largest photograph, ' + label:<62} {peak:9.1f} MB  target <= "
                  f"{limit:.1f} MB (2.5 x its 24-bit bytes + the command's own {own:.1f} MB on a 16 x 16 picture): "
                  f"{'met' if peak <= limit else 'NOT met'}")
            ratio = sizes[(label, "pixel-paths")] / sizes[(label, "Pillow's default save of the program's pixels")]
            print(f"  {'PNG output / Pillow default save of the same pixels, ' + label:<62} {ratio:6.2f} x  "
                  f"target <= 1.1: {'met' if ratio <= 1.1 else 'NOT met'}")
        else:
            print(f"  {'wrong pixels, peak memory, output size of the program, ' + label:<62} {'not run':>12}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"rounds": args.rounds, "cores": CORES, "load": os.getloadavg(), "figures": figures,
                       "wrong": {f"{k[0]}/{k[1]}": v for k, v in wrong.items()},
                       "sizes": {f"{k[0]}/{k[1]}": v for k, v in sizes.items()}}, f, indent=1)
    shutil.rmtree(out, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
