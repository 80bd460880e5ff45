#!/usr/bin/env python3
"""The built program under a real X server: Xvfb on a display of its own, openbox as the window
manager. Clicks reach the window as XTEST input (xdotool); message texts come back through the
box's Ctrl+C copy, the memo's lines through select-all and copy (xclip reads the clipboard), and
the picture's pixels from screenshots (ImageMagick's import). The window is closed through the
window manager (Alt+F4) and the program must exit with code 0.

Then the display is taken away from the running program, by killing the X server or by xkill on
the window, idle, with a message box open and in the middle of listings: the program must end
with status 1, one line on standard error saying the display was lost, and no core; status 1
too when nobody reads standard error. A screen of 8-bit colour is refused before any window
shows, with status 1 and one line. And the
window must open within the screen where the designed place does not fit: a 1366 x 768 screen at
scale 2, an 800 x 600 one at scale 1; at a scale it fits at when the one asked is too large
(1280 x 1024 at scale 3), and from the top left of a screen smaller than the window (320 x 240),
saying so in one line.

With --input-method, types into the list through Fcitx 5 instead: a plain "a", then 測試 in
Zhuyin through Chewing, on a session bus and in a home of the test's own.

Each case has an X server of its own. Usage: XServerTest.py PROGRAM STORED_PICTURE.bmp [--input-method]
Fails, never skips, when the X server cannot start."""

import ctypes
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM, STORED_BMP = os.path.abspath(sys.argv[1]), sys.argv[2]
INPUT_METHOD = sys.argv[3:] == ["--input-method"]
CAPTION, BOX_CAPTION = "測試", "pixel-paths"
W, H = 257, 306
PICTURE = (8, 8)  # the picture's place in the client area, as are the points below
BUTTONS = {n: (496 + 68, top + 12) for n, top in {1: 192, 2: 128, 3: 160, 4: 224, 5: 256}.items()}
MEMO = (272 + 100, 8 + 150)
CELLS = {9: (255, 0, 0), 14: (0, 255, 255)}  # default-palette red and aqua


def cell_point(cell):
    return 496 + cell % 4 * 34 + 17, 8 + cell // 4 * 28 + 6  # above the "FG" marker


class Failure(Exception):
    pass


def die_with_parent():
    """Run in each child: the kernel ends it when this script ends, however that happens."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def may_dump_core():
    """Run in the program: a crash would leave a core in its working directory (with the
    kernel's default core pattern), so that the test can tell."""
    die_with_parent()
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def poll(what, probe, timeout=15.0):
    """Calls probe until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


def output_of(child):
    child.output.seek(0)
    return child.output.read().decode(errors="replace")


class Display:
    def __init__(self, size=(1280, 1024), scale=None, depth=24):
        self.size, self.scale, self.depth = size, scale, depth
        self.children = []
        self.home = tempfile.TemporaryDirectory()  # the program's working and runtime directory

    def open(self):
        read, write = os.pipe()
        # -displayfd: the server picks a free display number and writes it here, then a newline,
        # once it listens. It dies if the pipe closes before the newline is written.
        screen = f"{self.size[0]}x{self.size[1]}x{self.depth}"
        self.server = self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp"],
                                 pass_fds=(write,))
        os.close(write)
        number, deadline = b"", time.monotonic() + 20
        while not number.endswith(b"\n") and select.select([read], [], [], max(0, deadline - time.monotonic()))[0]:
            chunk = os.read(read, 32)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.endswith(b"\n"):
            raise Failure("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        os.chmod(self.home.name, 0o700)
        self.env = {**os.environ, "DISPLAY": self.name, "QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": self.home.name}
        self.env.pop("QT_SCALE_FACTOR", None)
        if self.scale:
            self.env["QT_SCALE_FACTOR"] = str(self.scale)
        self.start(["openbox", "--config-file", "/etc/xdg/openbox/rc.xml"], env=self.env)
        poll("the window manager", lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False))

    def start(self, command, **options):
        """Starts a child that ends with this script, its output kept in a file (a pipe could fill)."""
        output = tempfile.TemporaryFile()
        options.setdefault("preexec_fn", die_with_parent)
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output, stderr=options.pop("stderr", subprocess.STDOUT),
                                 **options)
        child.output = output
        self.children.append(child)
        return child

    def start_program(self, unread_errors=False, arguments=()):
        """The program, in a working directory of its own, its standard error kept apart; or, with
        unread_errors, a pipe whose reading end is closed before the program starts."""
        command = [PROGRAM, *arguments]
        if unread_errors:
            read, write = os.pipe()
            os.close(read)
            program = self.start(command, env=self.env, cwd=self.home.name, preexec_fn=may_dump_core, stderr=write)
            os.close(write)
            program.errors = None
            return program
        errors = tempfile.TemporaryFile()
        program = self.start(command, env=self.env, cwd=self.home.name, preexec_fn=may_dump_core, stderr=errors)
        program.errors = errors
        return program

    def stop_server(self):
        self.server.kill()
        self.server.wait()

    def close(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
        self.home.cleanup()

    def run(self, *command, check=True, data=None, env=None):
        result = subprocess.run(command, env=env or self.env, input=data, capture_output=True, timeout=30)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(command)} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode()

    def windows(self, caption):
        return self.run("xdotool", "search", "--onlyvisible", "--name", f"^{caption}$", check=False).split()

    def origin(self, window):
        """The absolute top left of a window's client area, and its size."""
        info = dict(line.strip().split(": ", 1) for line in self.run("xwininfo", "-id", window).splitlines()
                    if ": " in line)
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def framed(self, window):
        """The window manager's frame around a window: its top left and size, or None before the
        window is framed."""
        extents = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False)
        if "=" not in extents:
            return None
        left, right, top, bottom = (int(n) for n in extents.split("=", 1)[1].split(","))
        x, y, width, height = self.origin(window)
        return x - left, y - top, width + left + right, height + top + bottom

    def frame(self, window):
        """The top left and size of the frame around a window, once the window manager has framed it."""
        return poll("the window manager's frame", lambda: self.framed(window))

    def screenshot(self):
        """The root window's pixels as a function of (x, y) giving (r, g, b)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=30, check=True).stdout
        magic, size, _, pixels = data.split(b"\n", 3)  # P6, "width height", 255, then the pixels
        if magic != b"P6":
            raise Failure("the screenshot is not a binary PPM")
        width = int(size.split()[0])
        return lambda x, y: tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])

    def clipboard_after(self, *keys):
        """Presses keys with an empty clipboard and returns the text they copy."""
        marker = "(nothing copied yet)"
        # xclip stays behind to serve the marker until the program takes the clipboard over.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=self.env, input=marker.encode(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30, check=True)
        self.run("xdotool", "key", *keys)

        def copied():
            text = self.run("xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING", check=False)
            return text if text != marker else None
        return poll(f"a copy after {' '.join(keys)}", copied)


def stored_picture():
    """The stored BMP's pixels, top row first, as (r, g, b)."""
    data = open(STORED_BMP, "rb").read()
    offset = int.from_bytes(data[10:14], "little")
    stride = (3 * W + 3) // 4 * 4
    return [[tuple(data[offset + (H - 1 - y) * stride + 3 * x + i] for i in (2, 1, 0)) for x in range(W)]
            for y in range(H)]


class Window:
    def __init__(self, display, program, scale=1):
        self.display, self.program = display, program
        self.id = poll(f'a window captioned "{CAPTION}"', lambda: display.windows(CAPTION))[0]
        width, height = display.origin(self.id)[2:]
        # At a fractional scale Qt rounds the window's place and size to device pixels apart:
        # within 2.
        if abs(width - 643 * scale) > 2 or abs(height - 332 * scale) > 2:
            raise Failure(f"the client area is {width} x {height}, not {643 * scale} x {332 * scale}")

    def place(self):
        """The client area's top left on the screen, asked afresh: the window manager may move it."""
        return self.display.origin(self.id)[:2]

    def picture(self, shot):
        """The picture area of a screenshot, top row first."""
        left, top = self.place()
        x0, y0 = left + PICTURE[0], top + PICTURE[1]
        return [[shot(x0 + x, y0 + y) for x in range(W)] for y in range(H)]

    def wait_for_picture(self, what, check):
        """Polls screenshots until check(picture) holds; returns that picture."""
        def shown():
            picture = self.picture(self.display.screenshot())
            return picture if check(picture) else None
        return poll(what, shown)

    def click(self, point):
        left, top = self.place()
        self.display.run("xdotool", "mousemove", "--sync", str(left + point[0]), str(top + point[1]), "click", "1")

    def probe(self, button, closing_key):
        """Clicks a probe and returns the text its message box copies; closes the box."""
        self.click(BUTTONS[button])
        box = poll("the message box", lambda: self.display.windows(BOX_CAPTION))[0]
        self.expect_centred(box)
        self.display.run("xdotool", "windowactivate", "--sync", box)
        text = self.display.clipboard_after("ctrl+c")
        self.display.run("xdotool", "key", closing_key)
        poll("the message box to close", lambda: not self.display.windows(BOX_CAPTION))
        return text


    def expect_centred(self, box):
        """The box's frame, caption bar included, sits at the middle of the screen within 2 px."""
        def off_centre(frame):
            x, y, width, height = frame
            return max(abs(x + width / 2 - self.display.size[0] / 2), abs(y + height / 2 - self.display.size[1] / 2))
        try:
            poll("the message box's frame at the middle of the screen",
                 lambda: (frame := self.display.framed(box)) and off_centre(frame) <= 2)
        except Failure:
            raise Failure(f"the message box's frame is at {self.display.framed(box)} (x, y, width, height), "
                          f"not centred on the {self.display.size[0]} x {self.display.size[1]} screen")
        if not getattr(self, "told_centred", False):
            print(f"ok: the message box's frame {self.display.framed(box)} is centred on the screen")
            self.told_centred = True
    def fill(self, what, cell, button, bottom_row):
        """Picks a grid cell and clicks a fill button: all rows but the bottom one take the cell's
        colour, and the bottom row stays as it was."""
        self.click(cell_point(cell))
        self.click(BUTTONS[button])
        painted = self.wait_for_picture(what, lambda p: all(c == CELLS[cell] for row in p[:-1] for c in row))
        expect(f"bottom row after {what}", painted[-1], bottom_row)

    def memo_lines(self):
        self.click(MEMO)
        return self.display.clipboard_after("ctrl+a", "ctrl+c").split("\n")

    def close(self):
        """Alt+F4 to the active window: openbox asks the window to close (WM_DELETE_WINDOW)."""
        self.display.run("xdotool", "windowactivate", "--sync", self.id)
        self.display.run("xdotool", "key", "alt+F4")
        try:
            return self.program.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after its window was closed")


def expect(what, actual, expected):
    if actual == expected:
        print(f"ok: {what}")
    elif isinstance(actual, list) and isinstance(expected, list) and len(actual) == len(expected):
        at = next(i for i, (a, e) in enumerate(zip(actual, expected)) if a != e)
        raise Failure(f"{what}: item {at} is {actual[at]!r}, expected {expected[at]!r}")
    else:
        raise Failure(f"{what}: got {actual!r}, expected {expected!r}")


def drive(display):
    """Every button, the picture, the memo and the boxes, then Alt+F4."""
    program = display.start_program()
    window = Window(display, program)
    # The designed place fits this screen: the frame is where the description puts it.
    expect("the frame's top left", display.frame(window.id)[:2], (192, 114))
    stored = stored_picture()
    window.wait_for_picture("the stored picture on screen", lambda p: p == stored)
    print("ok: the window shows the stored picture pixel for pixel")

    expect("24-bit probe at start", window.probe(1, "Return"), "(0,0)的R=254 G=246 B=249")
    expect("8-bit probe", window.probe(4, "Escape"), "(0,0)的8bitCOLOR=245 ")
    expect("24-bit probe after it", window.probe(1, "Return"), "(0,0)的R=245 G=245 B=245")
    matched = window.picture(display.screenshot())

    window.fill("the 24-bit fill", 9, 2, matched[-1])
    expect("24-bit probe after the fill", window.probe(1, "Escape"), "(0,0)的R=255 G=0 B=0")
    window.fill("the 8-bit fill", 14, 3, matched[-1])
    expect("8-bit probe after the fill", window.probe(4, "Return"), "(0,0)的8bitCOLOR=45 ")
    aqua = CELLS[14]

    window.click(BUTTONS[5])
    lines = window.memo_lines()
    expect("memo line count", len(lines), 256)
    expect("first memo line", lines[0], "256色值0 :B=  0 G=  0 R=  0 ")
    expect("last memo line", lines[255], "256色值255 :B=255 G=255 R=255 ")
    # Row r shows palette entry r, which is what line r lists, in all but its last pixel.
    listed = []
    for r, line in enumerate(lines):
        match = re.fullmatch(r"256色值(\d+) :B=([ \d]{3}) G=([ \d]{3}) R=([ \d]{3}) ", line)
        if not match or int(match[1]) != r:
            raise Failure(f"memo line {r} is {line!r}")
        listed.append((int(match[4]), int(match[3]), int(match[2])))
    striped = window.picture(display.screenshot())
    for r in range(256):
        if any(c != listed[r] for c in striped[r][:-1]):
            raise Failure(f"picture row {r} is not the colour of memo line {r}, {listed[r]}")
    print("ok: rows 0 to 255 show the colours the memo lists")
    expect("last column of the striped rows", [row[-1] for row in striped[:256]], [aqua] * 256)
    expect("rows 256 to 304", striped[256:305], [[aqua] * W] * 49)
    expect("bottom row after the listing", striped[-1], matched[-1])

    # The inspector: Ctrl+I opens it as a window of its own inside the screen, its loupe on the
    # top-left pixel, whose line Ctrl+C copies; Esc closes it and the main window stays.
    display.run("xdotool", "windowactivate", "--sync", window.id)
    display.run("xdotool", "key", "ctrl+i")
    inspector = poll("the inspector", lambda: display.windows("檢視器"))[0]
    x, y, width, height = display.frame(inspector)
    if x < 0 or y < 0 or x + width > display.size[0] or y + height > display.size[1]:
        raise Failure(f"the inspector's frame {(x, y, width, height)} is not inside the screen")
    print(f"ok: the inspector opens inside the screen at {(x, y, width, height)}")
    display.run("xdotool", "windowactivate", "--sync", inspector)
    expect("the inspector's copied line", display.clipboard_after("ctrl+c"), "(0,0)的R=0 G=0 B=0 #000000")
    display.run("xdotool", "key", "Escape")
    poll("the inspector to close", lambda: not display.windows("檢視器"))
    expect("the main window after the inspector closed", display.windows(CAPTION), [window.id])

    expect("exit code after Alt+F4", window.close(), 0)


def write_bmp(path, pixels):
    """A 24-bit BMP of `pixels`, rows of (r, g, b) top row first."""
    height, width = len(pixels), len(pixels[0])
    stride = (3 * width + 3) // 4 * 4
    rows = b"".join(bytes(c for (r, g, b) in row for c in (b, g, r)).ljust(stride, b"\0") for row in reversed(pixels))
    header = b"BM" + (54 + len(rows)).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") + \
        (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24)
    with open(path, "wb") as out:
        out.write(header + info + rows)


def opens_the_file_named(display):
    """pixel-paths FILE shows FILE's picture whole in the picture's place: 3 x 2 pixels enlarged
    85 times, centred; the probe reads its (0,0)."""
    pixels = [[(200, 10, 30), (0, 90, 250), (40, 40, 40)], [(250, 250, 0), (10, 200, 100), (120, 0, 160)]]
    path = os.path.join(display.home.name, "three by two.bmp")
    write_bmp(path, pixels)
    program = display.start_program(arguments=[path])
    window = Window(display, program)
    # Block (x, y) spans 85 units from (1 + 85x, 68 + 85y); its middle and its corners.
    points = [(x, y, 1 + 85 * x + dx, 68 + 85 * y + dy) for y in range(2) for x in range(3) for dx in (0, 42, 84)
              for dy in (0, 42, 84)]
    window.wait_for_picture("the file's picture, enlarged and centred",
                            lambda p: all(p[sy][sx] == pixels[y][x] for x, y, sx, sy in points))
    print("ok: the window shows the file named on the command line, whole and centred")
    expect("24-bit probe on it", window.probe(1, "Return"), "(0,0)的R=200 G=10 B=30")
    expect("exit code after Alt+F4", window.close(), 0)


def refuses_a_bad_file_named(display):
    """pixel-paths BADFILE opens the window with the stored portrait and says why in a box."""
    path = os.path.join(display.home.name, "not there.png")
    program = display.start_program(arguments=[path])
    window = Window(display, program)
    box = poll("the message box", lambda: display.windows(BOX_CAPTION))[0]
    window.expect_centred(box)
    display.run("xdotool", "windowactivate", "--sync", box)
    expect("the box's text", display.clipboard_after("ctrl+c"), f"無法開啟「{path}」：檔案不存在")
    display.run("xdotool", "key", "Return")
    poll("the message box to close", lambda: not display.windows(BOX_CAPTION))
    stored = stored_picture()
    window.wait_for_picture("the stored picture on screen", lambda p: p == stored)
    print("ok: the window keeps the stored picture")
    expect("exit code after Alt+F4", window.close(), 0)


def errors_of(program):
    program.errors.seek(0)
    return program.errors.read().decode(errors="replace")


def lose_display(how, state, unread_errors=False):
    """Takes the display away from the running program (`how`: the X server killed, or xkill on
    the window) while it is idle, shows a message box, or works through listings. With
    unread_errors, standard error is a pipe nobody reads: the line is lost, the status is not."""
    def case(display):
        program = display.start_program(unread_errors)
        window = Window(display, program)
        if state == "a message box open":
            window.click(BUTTONS[1])
            poll("the message box", lambda: display.windows(BOX_CAPTION))
        elif state == "listings running":
            # A burst of listing clicks: the program is still working through them when the
            # display goes, with more of them queued.
            left, top = window.place()
            x, y = BUTTONS[5]
            display.run("xdotool", "mousemove", "--sync", str(left + x), str(top + y), "click", "--repeat", "20",
                        "--delay", "1", "1")
        if how == "the X server killed":
            display.stop_server()
        else:
            display.run("xkill", "-id", window.id)
        try:
            status = program.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its display went")
        if status < 0:
            said = errors_of(program) if program.errors else "(not read)"
            raise Failure(f"the program died of signal {-status}; its standard error:\n{said}")
        expect("exit status", status, 1)
        if unread_errors:
            return
        expect("standard error", errors_of(program).splitlines(),
               [f"pixel-paths: lost the connection to the display (X server {display.name})"])
        expect("core files left", [name for name in os.listdir(display.home.name) if name.startswith("core")], [])
    return case


def refuses_the_screen(display):
    """A screen of 8-bit colour, on which Qt cannot paint: the program ends before any window
    shows, with status 1, one line naming the depth and what to use instead, and no core."""
    program = display.start_program()
    try:
        status = program.wait(30)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program runs on an 8-bit screen; windows captioned {CAPTION}: {display.windows(CAPTION)}")
    expect("exit status", status, 1)
    expect("standard error", errors_of(program).splitlines(),
           ["pixel-paths: the screen has 8-bit colour, on which the window cannot be drawn; use a screen of "
            "24-bit colour (an X server started with a depth of 24, such as Xvfb -screen 0 1280x1024x24 or a "
            "VNC server with -depth 24)"])
    expect("core files left", [name for name in os.listdir(display.home.name) if name.startswith("core")], [])


def opens_within(width, height, scale, frame_at, said=(), fits=True):
    """On a screen where the designed place does not fit, the window opens moved just into it:
    its frame lies within the screen, at the place the designed frame puts it, in screen pixels,
    at `scale`, after the lines `said` on standard error. A window that fits the screen at no
    scale of 1 or more (not `fits`) opens at the screen's top left."""
    def case(display):
        program = display.start_program()
        window = Window(display, program, scale)
        left, top, frame_width, frame_height = display.frame(window.id)
        within = left >= 0 and top >= 0 and left + frame_width <= width and top + frame_height <= height
        if fits and not within:
            raise Failure(f"the frame {frame_width} x {frame_height} at ({left}, {top}) is not within {width} x {height}")
        expect("the frame's top left", (left, top), frame_at)
        expect("standard error", errors_of(program).splitlines(), list(said))
        if fits:
            x, y = BUTTONS[5]  # the last button answers where it is drawn
            left, top = window.place()
            display.run("xdotool", "mousemove", "--sync", str(round(left + x * scale)), str(round(top + y * scale)),
                        "click", "1")
        display.run("xdotool", "windowactivate", "--sync", window.id)
        display.run("xdotool", "key", "alt+F4")
        expect("exit status", program.wait(15), 0)
    return case


# Fcitx 5 with two input methods, the US keyboard first; Ctrl+Space switches to Chewing.
FCITX_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=chewing

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=chewing
Layout=

[GroupOrder]
0=Default
"""


def type_through_the_input_method(display):
    """The desktop's input method reaches the program through QT_IM_MODULE. Chewing learns from
    what is typed, so each run starts from a fresh home: the display's own directory, which is
    its runtime directory too."""
    home = display.home.name
    os.makedirs(os.path.join(home, ".config", "fcitx5"))
    with open(os.path.join(home, ".config", "fcitx5", "profile"), "w") as profile:
        profile.write(FCITX_PROFILE)
    bus = os.path.join(home, "bus")
    env = {**display.env, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_DATA_HOME": os.path.join(home, ".local", "share"), "DBUS_SESSION_BUS_ADDRESS": f"unix:path={bus}"}
    # A bus that starts no services by itself: only the Fcitx 5 started here answers.
    config = os.path.join(home, "bus.conf")
    with open(config, "w") as conf:
        conf.write(f"""<busconfig><type>session</type><listen>unix:path={bus}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>""")
    display.start(["dbus-daemon", "--nofork", f"--config-file={config}"], env=env)
    poll("the session bus", lambda: os.path.exists(bus))
    # Nothing here speaks Wayland, XIM or the panels of other desktops.
    display.start(["fcitx5", "--disable=wayland,waylandim,xim,kimpanel,notificationitem"], env=env)
    poll("Fcitx 5 on the session bus", lambda: "true" in display.run(
        "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner", "string:org.fcitx.Fcitx5", check=False, env=env))

    def state():  # 1: the keyboard's own input method, 2: Chewing
        return display.run("fcitx5-remote", check=False, env=env).strip()

    program = display.start([PROGRAM], env={**env, "QT_IM_MODULE": "fcitx"})
    window = Window(display, program)
    window.click(MEMO)
    display.run("xdotool", "key", "a", "Return")
    display.run("xdotool", "key", "ctrl+space")
    poll("Ctrl+Space to switch to Chewing (the program reaches Fcitx 5 only through its Qt frontend, "
         "fcitx5-frontend-qt6, named by QT_IM_MODULE=fcitx)", lambda: state() == "2")
    display.run("xdotool", "key", "--delay", "100", "h", "k", "4", "g", "4", "Return")  # ㄘㄜˋ ㄕˋ
    display.run("xdotool", "key", "ctrl+space")
    poll("Ctrl+Space to switch back to the keyboard", lambda: state() == "1")
    # The list has the focus still (clicking it again, where the pointer already is, would
    # keep xdotool waiting for a motion).
    typed = display.clipboard_after("ctrl+a", "ctrl+c").split("\n")
    expect("the list after typing a, Enter and hk4g4 through Chewing", typed, ["a", "測試"])
    expect("exit code after Alt+F4", window.close(), 0)


CASES = [("every button, then Alt+F4", {}, drive)]
CASES += [("a FILE on the command line", {}, opens_the_file_named),
          ("a FILE that cannot be read on the command line", {}, refuses_a_bad_file_named)]
CASES += [(f"{how}, {state}", {}, lose_display(how, state))
          for how in ("the X server killed", "xkill on the window")
          for state in ("idle", "a message box open", "listings running")]
CASES += [("the X server killed, idle, standard error a pipe nobody reads", {},
           lose_display("the X server killed", "idle", unread_errors=True))]
CASES += [("a screen of 8-bit colour", {"depth": 8}, refuses_the_screen)]
# The designed frame, 651 x 359 at (192, 114), moved into 683 x 384 at scale 2 is at (32, 25).
CASES += [("1366 x 768 at scale 2", {"size": (1366, 768), "scale": 2}, opens_within(1366, 768, 2, (64, 50))),
          ("800 x 600", {"size": (800, 600)}, opens_within(800, 600, 1, (149, 114)))]
# Larger than the screen at the scale asked: the largest quarter step at which the window fits,
# 1.75 (1953 pixels wide at 3 and 1302 at 2 are more than 1280), where the designed frame moved
# into 731 x 585 is at (80, 114); at scale 1 on a screen smaller than the window, its top left.
CASES += [("1280 x 1024 at scale 3", {"size": (1280, 1024), "scale": 3},
           opens_within(1280, 1024, 1.75, (140, 200), said=[
               "pixel-paths: the window, 1953 x 1077 pixels at scale 3, is larger than the screen's available area; "
               "it opens at scale 1.75"])),
          ("320 x 240", {"size": (320, 240)},
           opens_within(320, 240, 1, (0, 0), fits=False, said=[
               "pixel-paths: the window, 651 x 359 pixels at scale 1, is larger than the screen's available area; "
               "parts of it lie outside the screen, since below scale 1 its controls are drawn out of place"]))]
if INPUT_METHOD:
    CASES = [("a, Enter and 測試 through Fcitx 5 and Chewing", {}, type_through_the_input_method)]


def main():
    tools = {"Xvfb": "xvfb", "openbox": "openbox", "xdotool": "xdotool", "xclip": "xclip", "xprop": "x11-utils",
             "xwininfo": "x11-utils", "xkill": "x11-utils", "import": "imagemagick"}
    if INPUT_METHOD:
        tools.update({"dbus-daemon": "dbus-daemon", "dbus-send": "dbus-bin", "fcitx5": "fcitx5",
                      "fcitx5-remote": "fcitx5"})
    missing = [f"{tool} (Debian package {package})" for tool, package in tools.items() if not shutil.which(tool)]
    if INPUT_METHOD:
        # Chewing and the Qt frontend are plug-ins, not tools: ask the package manager.
        for package in ("fcitx5-chewing", "fcitx5-frontend-qt6"):
            status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True, text=True)
            if "install ok installed" not in status.stdout:
                missing.append(f"the Debian package {package}")
    if missing:
        print(f"X server test: needs {', '.join(missing)}; scripts/setup.sh --tests installs them", file=sys.stderr)
        return 1
    # A stop from outside (ctest's time-out, Ctrl+C) still goes through the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    failed = []
    for name, settings, case in CASES:
        print(f"--- {name}")
        display = Display(**settings)
        try:
            display.open()
            case(display)
        except (Failure, subprocess.SubprocessError, OSError) as failure:
            print(f"FAILED: {name}: {failure}", file=sys.stderr)
            for child in display.children:
                if output_of(child).strip():
                    print(f"--- output of {child.args[0]}:\n{output_of(child)}", file=sys.stderr)
                if getattr(child, "errors", None) and errors_of(child).strip():
                    print(f"--- standard error of {child.args[0]}:\n{errors_of(child)}", file=sys.stderr)
            failed.append(name)
        finally:
            display.close()
    if failed:
        print(f"failed: {'; '.join(failed)}", file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
