#!/usr/bin/env python3
"""Checks the picture of the real program where it is drawn and where it is clicked, one step
after another, on the window given:

  edges         right clicks on the device pixels at the edges of the player's row: the last
                row of the picture, the first and last column of a slot, the row above the slot
                row. Each must read the card of the game pixel under it (Zindy says "thats" and
                its number) or nothing, off the cards; never the window menu.
  whole-pixels  "Whole pixels only" turned on, then off, then "Picture size" set to the largest
                that fits, each from the window menu (a right click on the caption strip).
  quit-f11      the quit question (the stop button, then Escape) answered No, then F11 twice.
  fits          the framed window wholly on the screen, the picture and the strip shown.

After each change of size, scale or full screen of `whole-pixels` and `quit-f11` the window,
once it stands still, must look as it looks drawn fresh: minimised and restored, when the
program draws all of it anew for the window system. The window as the toolkit last showed it
(what an Expose of the window brings back, xrefresh) would not do: a picture drawn at a stale
place or a stale size is kept there. Zindy's eyes are left out of the comparison: she blinks
every ten seconds of the program's clock.

Where the picture is, is read from the window's pixels: the black around it and the caption
strip's colour below it. The mapping asked for: at a whole factor N, device pixel d shows game
pixel floor((d - origin) / N); at a fraction, the game pixel under the device pixel's centre.

Usage: geometry.py <window id> <sound device file> <clips folder> <screenshot folder>
                   <what it is, for the messages> <step>...
Prints what it did; exits non-zero with every fault it found."""
import struct
import sys
import time
import zlib

from table import Display, Ear, activate, answer, run

window = int(sys.argv[1], 0)
device, clips_dir, keep, label = sys.argv[2:6]
steps = sys.argv[6:]
STEADY = 0.6  # seconds the window stands still, longer than any pause of Zindy's and any frame
GW, GH = 632, 453  # the game's picture
STRIP = bytes((16, 24, 40))
BLACK = bytes(3)
EYES = [(273, 34, 32, 22), (329, 35, 36, 22)]

x = Display()
ear = Ear(device, clips_dir)
faults = []
started = time.monotonic()


def fail(why):
    print(f"geometry ({label}): {why}", file=sys.stderr)
    sys.exit(1)


def fault(why):
    print(f"  FAULT: {why}", flush=True)
    faults.append(why)


def say(what):
    print(f"  {what}", flush=True)


# ---- the window's pixels
class Shot:
    def __init__(self, of=None):
        of = of or window
        for _ in range(100):
            self.w, self.h = x.size(of)
            self.rgb = x.grab(of, 0, 0, self.w, self.h) if self.w else None
            if self.rgb is not None:
                break
            time.sleep(0.05)
        else:
            fail("the window could not be read")
        self.picture = self.find_picture()

    def at(self, px, py):
        i = (py * self.w + px) * 3
        return self.rgb[i:i + 3]

    def row(self, py):
        return self.rgb[py * self.w * 3:(py + 1) * self.w * 3]

    def find_picture(self):
        """(left, top, width, height) of the picture: what is not black down to the strip."""
        zero = bytes(self.w * 3)
        rows = [py for py in range(self.h) if self.row(py) != zero]
        if not rows:
            return None
        top = rows[0]
        left, right = self.w, -1
        for py in range(top, rows[-1] + 1, max(1, (rows[-1] - top) // 16)):
            line = self.row(py)
            pixels = [line[i:i + 3] for i in range(0, len(line), 3)]
            lit = [i for i, p in enumerate(pixels) if p != BLACK]
            if lit:
                left, right = min(left, lit[0]), max(right, lit[-1])
        # Up from the lowest lit row: what lies below the strip, the strip, then the picture.
        column = [self.at(left + 2, py) for py in range(top, rows[-1] + 1)]
        strip = [i for i, p in enumerate(column) if p == STRIP]
        bottom = len(column) - 1
        if strip:
            bottom = strip[-1]
            while bottom >= 0 and column[bottom] == STRIP:
                bottom -= 1
        return left, top, right - left + 1, bottom + 1

    def masked(self, *pictures):
        out = bytearray(self.rgb)
        for picture in pictures:
            if not picture:
                continue
            for ex, ey, ew, eh in EYES:
                (x0, y0), (x1, y1) = device_at(picture, ex - 1, ey - 1), device_at(picture, ex + ew + 1, ey + eh + 1)
                for py in range(max(0, y0), min(self.h, y1)):
                    a, b = max(0, x0), min(self.w, x1)
                    if a < b:
                        out[(py * self.w + a) * 3:(py * self.w + b) * 3] = bytes((b - a) * 3)
        return bytes(out)

    def save(self, name):
        if not keep:
            return
        raw = b"".join(b"\0" + self.row(py) for py in range(self.h))
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        with open(f"{keep}/{name}.png", "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def device_at(picture, gx, gy):
    """The first device pixel of game pixel (gx, gy) of a picture at (left, top, width, height)."""
    left, top, w, h = picture
    return left + -(-gx * w // GW), top + -(-gy * h // GH)


def stand_still(timeout=30):
    """The window's pixels once they have not changed for STEADY seconds (blinks aside)."""
    shot = Shot()
    seen, steady = shot.masked(shot.picture), time.monotonic()
    deadline = steady + timeout
    while time.monotonic() - steady < STEADY:
        if time.monotonic() > deadline:
            fail("the window never stood still")
        time.sleep(0.05)
        shot = Shot()
        now = shot.masked(shot.picture)
        if now != seen:
            seen, steady = now, time.monotonic()
    ear.listen()
    return shot


# ---- where a device pixel of the picture lands in the game
def game_pixel(origin, size, game, d):
    """The game pixel shown by device pixel d: at a whole factor floor((d - origin) / N), at a
    fraction the one under the pixel's centre. None where the centre lies on an edge."""
    twice = (2 * (d - origin) + 1) * game
    if size % game == 0 or twice % (2 * size):
        return twice // (2 * size)
    return None


def device_pixels(origin, size, game, g):
    """The device pixels that show game pixel g, edge cases left out."""
    return [d for d in range(origin, origin + size) if game_pixel(origin, size, game, d) == g]


# ---- Zindy's readings
def number(name):
    return int(name) if name.isdigit() else None


def menu_up():
    """A window of the program's besides the game's: the window menu."""
    ids = run("xdotool", "search", "--onlyvisible", "--classname", "zindys-quorble").split()
    return [w for w in ids if int(w) != window]


def right_click(px, py):
    """What Zindy says to a right click on client pixel (px, py): the numbers she reads, once
    she is done."""
    since = ear.listen()
    x.move(window, px, py)
    x.click(3)
    # A reading begins at once; nothing at all is the answer off the cards.
    deadline = time.monotonic() + 1.0
    while ear.listen() == since and time.monotonic() < deadline:
        time.sleep(0.02)
    stand_still()
    said = ear.heard[since:]
    return [number(said[i + 1]) for i, name in enumerate(said[:-1]) if name == "thats"], said


def edges():
    shot = stand_still()
    picture = shot.picture
    if not picture:
        fail("no picture in the window")
    left, top, pw, ph = picture
    say(f"the picture at ({left}, {top}), {pw} x {ph} device pixels")
    if pw % GW == 0 and ph % GH == 0 and pw // GW != ph // GH:
        fault(f"the picture is {pw} x {ph}: not the same whole factor across and down")
    centre_y = device_pixels(top, ph, GH, 413)[0]
    occupied = {}
    for k in range(1, 8):
        cx = device_pixels(left, pw, GW, 70 * k + 35)[0]
        cy = device_pixels(top, ph, GH, 440)[0]
        if shot.at(cx, cy) == b"\xff\xff\xff":
            read, said = right_click(cx, centre_y)
            if len(read) != 1 or read[0] is None:
                fail(f"a right click in the middle of the card in slot {k}: Zindy said {said}")
            occupied[k] = read[0]
    if not occupied:
        fail("no card in the player's row")
    say(f"the player's cards: {occupied} (slot: sum)")
    a = min(occupied)
    marker = (device_pixels(left, pw, GW, 70 * a + 35)[0], centre_y)

    def slot_of(gx, gy):
        # The player's row: 70 game pixels a slot from x 70, down from y 373 to the picture's end.
        return gx // 70 if 373 <= gy and 70 <= gx < 560 else None

    def column(gx, last):
        pixels = device_pixels(left, pw, GW, gx)
        return pixels[-1] if last else pixels[0]

    def row(gy, last):
        pixels = device_pixels(top, ph, GH, gy)
        return pixels[-1] if last else pixels[0]

    bottom = top + ph - 1
    cases = [
        ("the picture's last device row, under the middle of slot", column(70 * a + 35, False), bottom),
        ("the last device column of slot", column(70 * a + 69, True), centre_y),
        ("the last device column and row of slot", column(70 * a + 69, True), bottom),
        ("the first device column of the game pixel right of slot", column(70 * a + 70, False), centre_y),
        ("the first device column of slot", column(70 * a, False), bottom),
        ("the last device column of the game pixel left of slot", column(70 * a - 1, True), centre_y),
        ("the first device row of slot", column(70 * a + 35, False), row(373, False)),
        ("the last device row of the game pixel above slot", column(70 * a + 35, False), row(372, True)),
    ]
    wrong = 0
    for what, dx, dy in cases:
        gx = game_pixel(left, pw, GW, dx)
        gy = game_pixel(top, ph, GH, dy)
        k = slot_of(gx, gy)
        expected = [occupied[k]] if k in occupied else []
        # Nothing read is told apart from a click not yet handled by a reading after it.
        read, said = right_click(dx, dy)
        menu = []
        for _ in range(10 if not read else 1):
            menu = menu_up()
            if menu:
                run("xdotool", "key", "Escape")
                break
            time.sleep(0.05)
        if not expected:
            # Nothing is told apart from a click not handled yet by a reading after it.
            more, also = right_click(*marker)
            read, said, wanted = read + more, said + also, [occupied[a]]
        else:
            wanted = expected
        if read != wanted or menu:
            wrong += 1
            fault(f"{label}: a right click on device pixel ({dx}, {dy}), {what} {a} (game pixel "
                  f"({gx}, {gy}), {'slot ' + str(k) if k else 'no slot'}): "
                  f"{'the window menu opened' if menu else 'Zindy said ' + str(said)}; expected "
                  + (f"the reading of {expected[0]}" if expected else
                     f"nothing, then {occupied[a]} for a click on slot {a} after it"))
    say(f"{len(cases) - wrong} of {len(cases)} edge pixels read what the game pixel under them holds")


# ---- drawn as if fresh
def fresh(what, framed=True):
    """The window as it stands once still, against the window drawn anew after a minimise; a
    framed window (not full screen) wholly on the screen before it is minimised."""
    now = stand_still()
    if framed:
        framed_on_screen(what)
    size = (now.w, now.h)
    run("xdotool", "windowminimize", "--sync", window)
    for _ in range(100):
        if "IsViewable" not in run("xwininfo", "-id", window):
            break
        time.sleep(0.05)
    for _ in range(3):
        run("xdotool", "windowactivate", "--sync", window)
        for _ in range(100):
            if "IsViewable" in run("xwininfo", "-id", window):
                break
            time.sleep(0.05)
        if "IsViewable" in run("xwininfo", "-id", window):
            break
    else:
        fail(f"{what}: the window did not come back after a minimise")
    drawn = stand_still()
    if (drawn.w, drawn.h) != size:
        fault(f"{what}: the window was {size[0]} x {size[1]}, and {drawn.w} x {drawn.h} after a "
              "minimise")
        return drawn
    if now.masked(now.picture, drawn.picture) != drawn.masked(now.picture, drawn.picture):
        differ = sum(1 for i in range(0, len(now.rgb), 3) if now.rgb[i:i + 3] != drawn.rgb[i:i + 3])
        name = what.replace(" ", "-").replace(",", "")
        now.save(f"{name}-as-shown")
        drawn.save(f"{name}-drawn-fresh")
        fault(f"{what}: the window ({now.w} x {now.h}) showed the picture at {now.picture}, "
              f"drawn fresh it is at {drawn.picture}; {differ} pixels differ")
    else:
        say(f"{what}: {now.w} x {now.h}, the picture at {drawn.picture}, as drawn fresh")
    return drawn


def strip_click_point(shot):
    left, top, pw, ph = shot.picture
    return left + 4, top + ph + 2


def from_menu(keys, what):
    shot = stand_still()
    for _ in range(3):
        x.move(window, *strip_click_point(shot))
        x.click(3)
        for _ in range(100):
            if menu_up():
                break
            time.sleep(0.05)
        if menu_up():
            break
    else:
        fail(f"{what}: a right click on the caption strip opened no menu")
    time.sleep(0.2)
    run("xdotool", "key", "--delay", "80", *keys)
    for _ in range(100):
        if not menu_up():
            break
        time.sleep(0.05)


def whole_pixels():
    before = stand_still()
    from_menu(["Down", "Down", "Down", "Return"], "whole pixels on")
    on = fresh(f"{label}, whole pixels turned on")
    if (on.w, on.h) == (before.w, before.h) and before.picture[2] % GW:
        fault(f"{label}: whole pixels turned on left the window {on.w} x {on.h}, "
              f"the picture {before.picture[2]} wide")
    # The window shrinks to the whole factor below its picture's scale, and shows it there. (At
    # a fractional scale of the toolkit not every width can be had: a pixel or two may be over.)
    factor = max(1, before.picture[2] // GW)
    if on.picture[2] != factor * GW or not 0 <= on.w - factor * GW <= 2:
        fault(f"{label}: whole pixels turned on at {before.picture[2] / GW:.3f}x gave a window "
              f"{on.w} wide with the picture at {on.picture[2] / GW:g}x, not at {factor}x")
    from_menu(["Down", "Down", "Down", "Return"], "whole pixels off")
    fresh(f"{label}, whole pixels turned off")
    from_menu(["Down", "Down", "Right", "Return"], "the largest size")
    fresh(f"{label}, the largest picture size")


def quit_f11():
    shot = stand_still()
    screen = run("xdotool", "getdisplaygeometry").split()
    # A fault seen once in several tries: three rounds of each.
    for how in ("the stop button", "Escape") * 3:
        for _ in range(3):  # a key pressed as the window takes the focus can be lost
            activate(window)
            if how == "Escape":
                run("xdotool", "key", "Escape")
            else:
                x.move(window, *device_at(shot.picture, 600, 421))
                x.click(1)
            if answer("Quit", "Escape", 5):  # No
                break
        else:
            fail(f"{how} asked no quit question")
        activate(window)
        run("xdotool", "key", "F11")
        for _ in range(200):
            if x.size(window) == (int(screen[0]), int(screen[1])):
                break
            time.sleep(0.05)
        else:
            fault(f"{label}: F11 after the quit question ({how}) did not make the window full screen")
            continue
        fresh(f"{label}, F11 after the quit question answered No ({how})", framed=False)
        activate(window)
        run("xdotool", "key", "F11")
        for _ in range(200):
            if x.size(window) == (shot.w, shot.h):
                break
            time.sleep(0.05)
        else:
            fault(f"{label}: F11 in full screen gave back {x.size(window)}, not {shot.w} x {shot.h}")
            continue
        fresh(f"{label}, F11 again ({how})")


def placed():
    """The client area on the screen (x, y, w, h) and the frame's extents (left, right, top,
    bottom)."""
    frame = run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    extents = (0, 0, 0, 0)
    if "=" in frame:
        extents = tuple(int(v) for v in frame.split("=")[1].replace(",", " ").split())
    info = run("xwininfo", "-id", window)

    def field(name):
        return int(next(line.split(":")[1] for line in info.splitlines() if name in line))
    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")), extents


def framed_on_screen(what):
    (cx, cy, cw, ch), (fl, fr, ft, fb) = placed()
    sw, sh = (int(v) for v in run("xdotool", "getdisplaygeometry").split())
    if cx - fl < 0 or cy - ft < 0 or cx + cw + fr > sw or cy + ch + fb > sh:
        fault(f"{what}: the framed window, ({cx - fl}, {cy - ft}) to ({cx + cw + fr}, "
              f"{cy + ch + fb}), runs off the {sw} x {sh} screen")
        return False
    return True


def fits():
    shot = stand_still()
    (cx, cy, cw, ch), extents = placed()
    say(f"the client area {cw} x {ch} at ({cx}, {cy}), the frame's extents {extents}")
    framed_on_screen(label)
    if not shot.picture:
        fail("no picture in the window")
    left, top, pw, ph = shot.picture
    # What the screen shows: the picture's corners, and the strip as high as the picture's scale
    # makes it, below the picture.
    screen = Shot(x.root)
    sx, sy = cx + left, cy + top
    inside = 0 <= sx and 0 <= sy and sx + pw <= screen.w and sy + ph <= screen.h
    strip = 0
    while inside and sy + ph + strip < screen.h and screen.at(sx + 2, sy + ph + strip) == STRIP:
        strip += 1
    high = round(24 * pw / GW)
    if not inside or strip < high - 1:
        fault(f"{label}: of the picture at ({sx}, {sy}), {pw} x {ph}, and its strip of {high} "
              f"rows below it, the {screen.w} x {screen.h} screen shows "
              f"{'all of the picture' if inside else 'part of the picture'} and {strip} rows of "
              "the strip")
    else:
        say(f"the picture ({pw} x {ph}) and the strip ({strip} rows) are on the screen")


i = 0
while i < len(steps):
    step = steps[i]
    if step == "edges":
        edges()
    elif step == "whole-pixels":
        whole_pixels()
    elif step == "quit-f11":
        quit_f11()
    elif step == "fits":
        fits()
    else:
        fail(f"no step {step}")
    i += 1
if faults:
    fail(f"{len(faults)} faults")
