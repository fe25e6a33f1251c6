"""The pieces of an end-to-end run: a private X server, a private tmux terminal, screenshots.

Every wait polls with a wall-clock deadline; nothing counts iterations.
"""
import operator
import os
import re
import shlex
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

POLL = 0.02


class TestFailure(Exception):
    pass


def wait_until(what, predicate, timeout):
    """Polls predicate until it returns something true; that value, or a failure at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(POLL)


def press_until(what, done, press, timeout):
    """Presses until done(), half a second apart, so that a slow exit (a sanitizer's) is not
    pressed into: that key would reach the shell, echoed on the exit code's line."""
    last = [0.0]

    def pressed():
        if done():
            return True
        if time.monotonic() - last[0] >= 0.5:
            press()
            last[0] = time.monotonic()
        return False

    wait_until(what, pressed, timeout)


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def enter_once_on_wayland(x, compositor, protocol, click_at, timeout=120):
    """One Enter into a Wayland client of weston's X11 back end, seen arriving in the client's
    protocol log (its WAYLAND_DEBUG=client output in the file `protocol`). A key that reaches
    weston while the client's surface does not have the keyboard is lost (weston can take it back
    as its X window's focus changes), and a second Enter that reaches the program would end the
    cycle the first began: Enter again only while none has arrived, weston's window focused again
    and the surface (at `click_at` in weston's window) clicked first when it does not have the
    keyboard."""

    def keyboard():
        with open(protocol, errors="replace") as f:
            events = re.findall(r"wl_keyboard@\d+\.(enter|leave|key)\(", f.read())
        focus = [e for e in events if e != "key"]
        return bool(focus) and focus[-1] == "enter", events.count("key")

    deadline = time.monotonic() + timeout
    while True:
        if not keyboard()[0]:
            print("the client's surface does not have the keyboard: weston's window focused, a click on it")
            x.run("xdotool", "windowfocus", "--sync", compositor)
            x.run("xdotool", "mousemove", "--window", compositor, *map(str, click_at))
            x.run("xdotool", "click", "1")
        before = keyboard()[1]
        x.key("Return")
        try:
            wait_until("the Enter in the client", lambda: keyboard()[1] > before, 10)
            return
        except TestFailure:
            check(time.monotonic() < deadline, f"the Enter did not reach the client in {timeout} s")


def require_tools(*names):
    missing = [n for n in names if shutil.which(n) is None]
    check(not missing, "missing tools: " + " ".join(missing))


def clean_environment(display=None):
    env = dict(os.environ)
    for name in ("SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_RENDER_VSYNC", "WAYLAND_DISPLAY",
                 "DISPLAY", "TMUX", "TMUX_PANE", "COLORTERM"):
        env.pop(name, None)
    if display:
        env["DISPLAY"] = display
    return env


class XServer:
    """Xvfb on a display number of its own choosing, as a 1920x1080 desktop of 24-bit colour
    unless told otherwise."""

    def __init__(self, workdir, width=1920, height=1080, depth=24, options=()):
        """options: more of Xvfb's, such as "-extension", "RENDER" to go without one."""
        self.width, self.height = width, height
        self.area = picture_area(width, height)
        size = f"{width}x{height}x{depth}"
        self.log = open(os.path.join(workdir, "xvfb.log"), "w")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp", "-noreset", *options],
            pass_fds=(write_end,), stdout=self.log, stderr=self.log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 60
        while not number.endswith(b"\n"):
            check(time.monotonic() < deadline, "Xvfb did not start")
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb ended before telling its display")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = clean_environment(self.display)

    def run(self, *args, check_rc=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=60)
        if check_rc and result.returncode != 0:
            raise TestFailure(f"{args[0]} failed: {result.stderr.strip()}")
        return result

    def visible_windows(self, name):
        result = self.run("xdotool", "search", "--onlyvisible", "--name", name, check_rc=False)
        return result.stdout.split()

    def screenshot(self):
        data = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True,
                              timeout=60, check=True).stdout
        return Image.from_xwd(data)

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


class Image:
    """An RGB screenshot, kept as three planes for speed."""

    def __init__(self, width, height, red, green, blue):
        self.width, self.height = width, height
        self.red, self.green, self.blue = red, green, blue

    @staticmethod
    def from_xwd(data):
        fields = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format = fields[0], fields[1], fields[2]
        width, height = fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks = fields[14:17]
        ncolors = fields[19]
        check(pixmap_format == 2, "xwd: not a ZPixmap")
        check(bits_per_pixel in (16, 24, 32), f"xwd: {bits_per_pixel} bits per pixel")
        pixels = data[header_size + 12 * ncolors:]
        step = bits_per_pixel // 8
        rows = b"".join(pixels[y * bytes_per_line:y * bytes_per_line + width * step] for y in range(height))
        if any(bin(mask).count("1") != 8 for mask in masks):
            return Image._from_masks(rows, width, height, step, byte_order, masks)
        planes = []
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            byte = shift // 8
            if byte_order == 1:  # most significant byte first
                byte = step - 1 - byte
            planes.append(rows[byte::step])
        return Image(width, height, *planes)

    @staticmethod
    def _from_masks(rows, width, height, step, byte_order, masks):
        """Pixels whose channels are not whole bytes (16 bits, 30 bits), each scaled to 8 bits."""
        import array
        values = array.array("H" if step == 2 else "I", rows)
        if (byte_order == 1) != (array.array("H", b"\x01\x00")[0] != 1):
            values.byteswap()
        planes = []
        for mask in masks:
            shift, top = (mask & -mask).bit_length() - 1, mask >> ((mask & -mask).bit_length() - 1)
            planes.append(bytes((((v & mask) >> shift) * 255 + top // 2) // top for v in values))
        return Image(width, height, *planes)

    def crop(self, box):
        """The part of the image in `box` (x0, y0, x1, y1), inclusive."""
        x0, y0, x1, y1 = box
        planes = [b"".join(plane[y * self.width + x0:y * self.width + x1 + 1] for y in range(y0, y1 + 1))
                  for plane in (self.red, self.green, self.blue)]
        return Image(x1 - x0 + 1, y1 - y0 + 1, *planes)

    def snapped(self, levels, tolerance=3):
        """Each channel moved to the nearest of `levels` within `tolerance`: for pictures whose
        colours went through a coarser scale (sixel's percentages)."""
        table = bytearray(range(256))
        for v in range(256):
            near = min(levels, key=lambda level: abs(level - v))
            if abs(near - v) <= tolerance:
                table[v] = near
        return Image(self.width, self.height, *(bytes(p).translate(table) for p in (self.red, self.green, self.blue)))

    def box_of(self, colour):
        """Bounding box (x0, y0, x1, y1) of the pixels of one colour; None if none."""
        xs, ys = [], []
        for y in range(self.height):
            row = slice(y * self.width, (y + 1) * self.width)
            hits = [x for x, c in enumerate(zip(self.red[row], self.green[row], self.blue[row])) if c == colour]
            if hits:
                xs += [hits[0], hits[-1]]
                ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def pixel(self, x, y):
        i = y * self.width + x
        return (self.red[i], self.green[i], self.blue[i])

    def _mask(self):
        n = self.width * self.height
        combined = (int.from_bytes(self.red, "little") | int.from_bytes(self.green, "little")
                    | int.from_bytes(self.blue, "little"))
        return combined.to_bytes(n, "little")

    def lit_box(self):
        """Bounding box (x0, y0, x1, y1), inclusive, of the pixels that are not black; None if none."""
        mask = self._mask()
        box = None
        for y in range(self.height):
            row = mask[y * self.width:(y + 1) * self.width]
            stripped = row.lstrip(b"\0")
            if not stripped:
                continue
            x0 = self.width - len(stripped)
            x1 = len(row.rstrip(b"\0")) - 1
            if box is None:
                box = [x0, y, x1, y]
            else:
                box = [min(box[0], x0), box[1], max(box[2], x1), y]
        return tuple(box) if box else None

    def colours(self, step=7):
        """The distinct colours of a sample of the pixels."""
        return set(zip(self.red[::step], self.green[::step], self.blue[::step]))

    def picture(self, area, width, height):
        """The picture of width x height pixels shown scaled in `area`: rows of (r, g, b), each
        taken at the centre of the pixel's scaled rectangle, clear of its edges."""
        x0, y0, x1, y1 = area
        scale_x, scale_y = (x1 - x0 + 1) / width, (y1 - y0 + 1) / height
        take = operator.itemgetter(*[x0 + int((px + 0.5) * scale_x) for px in range(width)])
        rows = []
        for py in range(height):
            start = (y0 + int((py + 0.5) * scale_y)) * self.width
            end = start + self.width
            rows.append(list(zip(take(self.red[start:end]), take(self.green[start:end]),
                                 take(self.blue[start:end]))))
        return rows

    def shortest_lit_run(self, y0, y1):
        """The narrowest horizontal run of lit pixels in rows y0..y1 (a measure of pixel size)."""
        mask = self._mask()
        shortest = None
        for y in range(y0, y1):
            row = mask[y * self.width:(y + 1) * self.width]
            for run in row.replace(b"\0", b" ").split():
                if shortest is None or len(run) < shortest:
                    shortest = len(run)
        return shortest

    @staticmethod
    def from_png(path):
        """An 8-bit RGB or RGBA PNG, as tavik-headless writes its snapshots."""
        with open(path, "rb") as f:
            data = f.read()
        check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG")
        at, idat, header = 8, b"", None
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat += body
            at += 12 + length
        width, height, depth, colour_type = header[:4]
        check(depth == 8 and colour_type in (2, 6), f"{path}: depth {depth}, colour type {colour_type}")
        step = 3 if colour_type == 2 else 4
        raw, stride = zlib.decompress(idat), width * step
        previous, out = bytearray(stride), bytearray()
        for y in range(height):
            kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                up, corner = previous[i], previous[i - step] if i >= step else 0
                if kind == 1:
                    line[i] = (line[i] + left) & 255
                elif kind == 2:
                    line[i] = (line[i] + up) & 255
                elif kind == 3:
                    line[i] = (line[i] + (left + up) // 2) & 255
                elif kind == 4:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
            out += line
            previous = line
        planes = [bytes(out[k::step]) for k in range(3)]
        return Image(width, height, *planes)

    def save_png(self, path):
        rgb = bytearray(self.width * self.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = self.red, self.green, self.blue
        stride = self.width * 3
        raw = b"".join(b"\0" + bytes(rgb[y * stride:(y + 1) * stride]) for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


class Terminal:
    """An 80x25 tmux pane with an interactive bash, on a private server."""

    def __init__(self, workdir, env, rows=25, columns=80, colorterm=None, term="xterm-256color"):
        self.socket = os.path.join(workdir, "tmux.sock")
        self.env = env
        self.rows, self.columns = rows, columns
        self.colorterm_is_24_bit = colorterm in ("truecolor", "24bit")
        settings = {"DISPLAY": env.get("DISPLAY", ""), "PS1": "$ ", "HISTFILE": "/dev/null",
                    "TERM": term}
        if colorterm:
            settings["COLORTERM"] = colorterm
        shell_env = " ".join(f"{k}={shlex.quote(v)}" for k, v in settings.items())
        unset = " ".join(f"-u {n}" for n in ("DISPLAY",) if "DISPLAY" not in env)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "e2e", "-x", str(columns), "-y", str(rows),
                  f"env {unset} {shell_env} bash --norc --noprofile -i")
        wait_until("the shell prompt", lambda: self.screen().startswith("$"), 60)

    def tmux(self, *args):
        result = subprocess.run(["tmux", "-S", self.socket, *args], env=self.env, capture_output=True,
                                text=True, timeout=60)
        if result.returncode != 0:
            raise TestFailure(f"tmux {args[0]} failed: {result.stderr.strip()}")
        return result.stdout

    def type(self, text):
        self.tmux("send-keys", "-t", "e2e", "-l", text)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def screen(self, escapes=False, whole_rows=False):
        return self.tmux("capture-pane", "-p", "-t", "e2e", *(["-e"] if escapes else []),
                         *(["-N"] if whole_rows else []))

    def lines(self):
        return self.screen().split("\n")

    def cells(self, whole_rows=False):
        """The pane's rows as lists of Cell, from tmux's escaped capture; with `whole_rows`, the
        blanks at their ends too."""
        return styled_cells(self.screen(escapes=True, whole_rows=whole_rows))

    def flags(self):
        """Whether the cursor is shown and lines wrap at the right edge, as the pane has them."""
        cursor, wrap = self.tmux("display", "-p", "-t", "e2e", "#{cursor_flag},#{wrap_flag}").strip().split(",")
        return cursor == "1", wrap == "1"

    def cursor(self):
        row, column = self.tmux("display", "-p", "-t", "e2e", "#{cursor_y},#{cursor_x}").split(",")
        return int(row), int(column)

    def signal_waiter(self, channel):
        return f"tmux -S {shlex.quote(self.socket)} wait-for -S {channel}"

    def wait_for(self, channel, timeout):
        try:
            subprocess.run(["tmux", "-S", self.socket, "wait-for", channel], env=self.env, timeout=timeout,
                           check=True)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"timed out after {timeout} s waiting for {channel}")

    def program_pid(self, path):
        """The process running `path` in the pane, started by its shell."""
        shell = int(self.tmux("display", "-p", "-t", "e2e", "#{pane_pid}"))
        real = os.path.realpath(path)
        for pid in children_of(shell):
            if program_of(pid) == real:
                return pid
        return None

    def stop(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.env, capture_output=True)


class Cell:
    """A character cell as the pane shows it. Colours: a palette index, an (r, g, b) triple, or
    None for the terminal's own."""

    def __init__(self, char, fg, bg, blink):
        self.char, self.fg, self.bg, self.blink = char, fg, bg, blink

    def __repr__(self):
        return f"Cell({self.char!r}, fg={self.fg}, bg={self.bg}, blink={self.blink})"


SGR_OR_CHAR = re.compile(r"\x1b\[([0-9;]*)m|(\n)|(.)", re.S)


def styled_cells(capture):
    """Splits `capture-pane -e` output into cells. tmux writes only the changes of attributes,
    and carries them from one row to the next."""
    fg = bg = None
    blink = False
    rows, row = [], []
    for match in SGR_OR_CHAR.finditer(capture):
        sgr, newline, char = match.groups()
        if newline:
            rows.append(row)
            row = []
        elif char is not None:
            row.append(Cell(char, fg, bg, blink))
        else:
            codes = [int(c) if c else 0 for c in sgr.split(";")]
            while codes:
                code = codes.pop(0)
                if code == 0:
                    fg = bg = None
                    blink = False
                elif code == 5:
                    blink = True
                elif code == 25:
                    blink = False
                elif 30 <= code <= 37 or 90 <= code <= 97:
                    fg = code - 30 if code < 90 else code - 90 + 8
                elif 40 <= code <= 47 or 100 <= code <= 107:
                    bg = code - 40 if code < 100 else code - 100 + 8
                elif code == 39:
                    fg = None
                elif code == 49:
                    bg = None
                elif code in (38, 48):
                    kind = codes.pop(0)
                    colour = codes.pop(0) if kind == 5 else tuple(codes.pop(0) for _ in range(3))
                    if code == 38:
                        fg = colour
                    else:
                        bg = colour
    if row:
        rows.append(row)
    return rows


# The 16 colours as xterm shows them by default, for cells drawn in them.
ANSI16 = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205), (0, 205, 205),
          (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0), (92, 92, 255),
          (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def cell_colour(colour, default):
    if colour is None:
        return default
    if isinstance(colour, tuple):
        return colour
    if colour < 16:
        return ANSI16[colour]
    if colour < 232:
        c = colour - 16
        return tuple(0 if v == 0 else 55 + 40 * v for v in (c // 36, c // 6 % 6, c % 6))
    return (8 + 10 * (colour - 232),) * 3


def half_cell_picture(rows):
    """Cells of half blocks as a picture two pixels a cell, one wide: rows of (r, g, b).
    A space or any other character shows its background."""
    black, white = (0, 0, 0), (229, 229, 229)
    picture = []
    for row in rows:
        upper, lower = [], []
        for cell in row:
            fg, bg = cell_colour(cell.fg, white), cell_colour(cell.bg, black)
            top, bottom = {"\u2580": (fg, bg), "\u2584": (bg, fg), "\u2588": (fg, fg)}.get(cell.char, (bg, bg))
            upper.append(top)
            lower.append(bottom)
        picture += [upper, lower]
    return picture


def picture_image(picture, scale=4):
    """Rows of (r, g, b) as an Image, each pixel a square of `scale`, for looking at."""
    width = max(len(r) for r in picture) * scale
    planes = [bytearray(), bytearray(), bytearray()]
    for row in picture:
        row = row + [(0, 0, 0)] * (width // scale - len(row))
        line = [bytes(c[i] for c in row for _ in range(scale)) for i in range(3)]
        for _ in range(scale):
            for plane, part in zip(planes, line):
                plane += part
    return Image(width, len(picture) * scale, bytes(planes[0]), bytes(planes[1]), bytes(planes[2]))


def workdir(name):
    return tempfile.mkdtemp(prefix=f"tavik-{name}-")


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except FileNotFoundError:
        return []


def program_of(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return ""


def close_window(display, window):
    """Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
    import ctypes

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    connection = x11.XOpenDisplay(display.encode())
    check(connection, f"cannot connect to {display}")
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = int(window)
    event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


RED = (170, 0, 0)


def picture_area(width, height):
    """The 4:3 picture area (x0, y0, x1, y1), inclusive, centred on a desktop of that size."""
    if width * 3 > height * 4:
        w, h = (height * 4 + 1) // 3, height
    else:
        w, h = width, (width * 3 + 2) // 4
    x0, y0 = (width - w) // 2, (height - h) // 2
    return (x0, y0, x0 + w - 1, y0 + h - 1)


def inside(box, area):
    return box is not None and box[0] >= area[0] and box[1] >= area[1] and box[2] <= area[2] and box[3] <= area[3]


class Run:
    """One `tavik` started from the pane's shell, which records how it ended: on the pane as
    "rc=N", or with `quiet` in a file, so that the shell's next prompt is what follows the program
    on the pane."""

    quiet = False

    def __init__(self, tavik, work, terminal, quiet=False):
        self.tavik, self.work, self.terminal, self.quiet = tavik, work, terminal, quiet
        w = shlex.quote(work)
        record = f">{w}/rc" if quiet else ""
        terminal.type(f"stty -g >{w}/before; {shlex.quote(tavik)}; rc=$?; date +%s.%N >{w}/exit_time; "
                      f"stty -g >{w}/after; echo \"rc=$rc\" {record}; {terminal.signal_waiter('done')}")
        terminal.keys("Enter")

    def pid(self):
        return wait_until("the program's process", lambda: self.terminal.program_pid(self.tavik), 60)

    def press_until_end(self, press, timeout=60):
        """For a key wait that first discards typed-ahead keys: presses until the program ends."""
        exit_time = os.path.join(self.work, "exit_time")
        press_until("the end after a key", lambda: os.path.exists(exit_time), press, timeout)

    def wait_end(self, timeout=60):
        """Waits for the end; the exit code and the wall-clock time of the end."""
        self.terminal.wait_for("done", timeout)
        if self.quiet:
            with open(os.path.join(self.work, "rc")) as f:
                lines = f.read().split("\n")
        else:
            lines = self.terminal.lines()
        codes = [line for line in lines if line.startswith("rc=")]
        check(codes, "no exit code recorded:\n" + "\n".join(lines))
        with open(os.path.join(self.work, "exit_time")) as f:
            ended = float(f.read())
        with open(os.path.join(self.work, "before")) as a, open(os.path.join(self.work, "after")) as b:
            # The exit code tells a stop (128 + SIGTSTP, SIGTTIN or SIGTTOU: the shell went on) from an end.
            check(a.read() == b.read(), f"the terminal settings were not restored (exit code {codes[-1][3:]})")
        return int(codes[-1][3:]), ended


def cycle_frame(x):
    """A screenshot of the pattern cycle: many colours and pixels finer than the intro's."""
    shot = x.screenshot()
    return shot if len(shot.colours()) >= 8 and shot.shortest_lit_run(0, x.height) <= 3 else None


def into_the_cycle(x):
    """From the window's first appearance: Enter for the intro's input, then the cycle."""
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 60)[0]
    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("Return")  # typed ahead: the intro's input reads it when it starts
    return window, wait_until("the pattern cycle", lambda: cycle_frame(x), 90)


def main_of(body, width=1920, height=1080, columns=80, rows=25, colorterm=None, window_manager=None, depth=24):
    """Runs `body(work, x, terminal)` with its own X server and terminal, and the `window_manager`
    program on it if one is named; PASS or FAIL."""
    import sys

    require_tools("Xvfb", "xdotool", "xwd", "tmux", *([window_manager] if window_manager else []))
    work = workdir("e2e")
    x = None
    terminal = None
    wm = None
    try:
        x = XServer(work, width, height, depth)
        if window_manager:
            wm = subprocess.Popen([window_manager], env=x.env, stdout=x.log, stderr=x.log)
        terminal = Terminal(work, x.env, rows, columns, colorterm)
        body(work, x, terminal)
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(screenshots and logs in {work})")
        sys.exit(1)
    finally:
        if terminal:
            terminal.stop()
        if wm:
            wm.terminate()
            wm.wait(30)
        if x:
            x.stop()
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")


def probe_keys(probe, work, x, strokes):
    """The (code, scan) pairs the window gives, in the key probe, for what `strokes(x)` types,
    with the Esc sent after it that ends the probe."""
    output = open(os.path.join(work, "keys"), "w+")
    process = subprocess.Popen([probe], env=x.env, stdin=subprocess.DEVNULL, stdout=output,
                               start_new_session=True)
    try:
        found = wait_until("the window", lambda: x.visible_windows("^tavik$"), 60)[0]
        x.run("xdotool", "windowfocus", "--sync", found)
        # SDL takes the modifiers from the keyboard's state of the moment when it handles the
        # focus: a first key, once seen, shows that this is behind it.
        x.key("F10")
        wait_until("the first key", lambda: os.path.getsize(output.name) > 0, 60)
        strokes(x)
        x.key("Escape")
        wait_until("the probe's end at Esc", lambda: process.poll() is not None, 60)
    finally:
        if process.poll() is None:
            process.kill()
    output.seek(0)
    keys = [tuple(map(int, line.split())) for line in output.read().split("\n") if line]
    check(keys[:1] == [(0, 68)], f"F10 gave {keys[:1]}")
    return keys[1:]
