"""What the end-to-end players of the real program share: the window's pixels read straight from
the X server, mouse clicks sent through it as a mouse makes them (the XTest extension), and
Zindy's voice read from SDL's disk driver, where every clip appears sample for sample.

The X calls go through ctypes to libX11 and libXtst (xdotool's own libraries): a screenshot is a
few milliseconds, so a player can tell the moment the window stands still, and two clicks leave
for the X server at known times, each one processed by it before the call returns."""
import ctypes
import glob
import os
import subprocess
import time
import wave

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.POINTER(_XImage)
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                       ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_ulong)]
_x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
_x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                              ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                              ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]

# A window that goes away while it is read (a box closing) is an answer, not the end of the player.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
_x11.XSetErrorHandler(ctypes.cast(_ERROR_HANDLER, ctypes.c_void_p))

_ZPIXMAP = 2


class Display:
    def __init__(self):
        self.d = _x11.XOpenDisplay(None)
        if not self.d:
            raise RuntimeError("no X display")
        self.root = _x11.XDefaultRootWindow(self.d)

    def grab(self, window, x, y, w, h):
        """The pixels of a rectangle of the window, 4 bytes each (blue, green, red, unused), or
        None if it cannot be read."""
        image = _x11.XGetImage(self.d, window, x, y, w, h, 0xFFFFFFFF, _ZPIXMAP)
        if not image:
            return None
        try:
            i = image.contents
            if i.bits_per_pixel != 32:
                raise RuntimeError(f"a screen of {i.bits_per_pixel} bits a pixel")
            raw = ctypes.string_at(i.data, i.bytes_per_line * h)
            if i.bytes_per_line != 4 * w:
                raw = b"".join(raw[r * i.bytes_per_line:r * i.bytes_per_line + 4 * w]
                               for r in range(h))
            return _rgb(raw)
        finally:
            _x11.XDestroyImage(image)

    def size(self, window):
        """The window's width and height, (0, 0) if it is gone."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not _x11.XGetGeometry(self.d, window, ctypes.byref(root), ctypes.byref(x),
                                 ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                                 ctypes.byref(border), ctypes.byref(depth)):
            return 0, 0
        return w.value, h.value

    def on_screen(self, window, x, y):
        sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        _x11.XTranslateCoordinates(self.d, window, self.root, x, y, ctypes.byref(sx),
                                   ctypes.byref(sy), ctypes.byref(child))
        return sx.value, sy.value

    def move(self, window, x, y):
        sx, sy = self.on_screen(window, x, y)
        _xtst.XTestFakeMotionEvent(self.d, -1, sx, sy, 0)
        _x11.XSync(self.d, 0)

    def button(self, number, down):
        _xtst.XTestFakeButtonEvent(self.d, number, 1 if down else 0, 0)
        # Back from the server: the press or release is processed, on its way to the window.
        _x11.XSync(self.d, 0)

    def click(self, number=1):
        self.button(number, True)
        self.button(number, False)


def _rgb(raw):
    """Four bytes a pixel (blue, green, red, unused) to three (red, green, blue)."""
    out = bytearray(len(raw) // 4 * 3)
    out[0::3] = raw[2::4]
    out[1::3] = raw[1::4]
    out[2::3] = raw[0::4]
    return bytes(out)


class Ear:
    """Finds the clips in the sound device's output, in the order they were played: each by its
    first 2048 bytes, which no two clips share."""

    def __init__(self, device, clips_dir):
        self.device = device
        self.prints = {}
        for path in glob.glob(os.path.join(clips_dir, "*.wav")):
            with wave.open(path) as clip:
                self.prints[os.path.basename(path)[:-4]] = clip.readframes(clip.getnframes())[:2048]
        if len(set(self.prints.values())) != len(self.prints):
            raise RuntimeError("two clips begin alike: the ear cannot tell them apart")
        self.data = b""
        self.found = set()
        self.heard = []  # clip names, in order

    def listen(self):
        with open(self.device, "rb") as f:
            f.seek(len(self.data))
            new = f.read()
        start = max(0, len(self.data) - 2048)
        self.data += new
        hits = []
        for name, print_ in self.prints.items():
            at = self.data.find(print_, start)
            while at >= 0:
                if (at, name) not in self.found:
                    self.found.add((at, name))
                    hits.append((at, name))
                at = self.data.find(print_, at + 1)
        self.heard += [name for _, name in sorted(hits)]
        return len(self.heard)


def activate(window):
    """The window given the focus, as far as the window manager lets it within two seconds."""
    for _ in range(40):
        run("xdotool", "windowactivate", "--sync", window)
        if run("xdotool", "getactivewindow").strip() == str(window):
            return True
        time.sleep(0.05)
    return False


def shown(title):
    """The ids of the visible windows titled exactly `title`."""
    return run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").split()


def answer(title, key, timeout=10):
    """Waits for a box titled `title` and answers it with `key`, again while the same box stays:
    a key pressed while the box was opening is lost. False if no box came."""
    deadline = time.monotonic() + timeout
    while not shown(title):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    box = shown(title)[0]
    for _ in range(5):
        activate(box)
        time.sleep(0.3)
        run("xdotool", "key", key)
        for _ in range(40):
            if box not in shown(title):
                return True
            time.sleep(0.05)
    raise RuntimeError(f"the box \"{title}\" stays up through {key}")


def run(*args):
    """A tool's output. xdotool's --sync waits for what may never come (a window that a modal
    box keeps from being activated): every tool gets a few seconds."""
    try:
        return subprocess.run([str(a) for a in args], capture_output=True, text=True, check=False,
                              timeout=5).stdout
    except subprocess.TimeoutExpired:
        return ""
