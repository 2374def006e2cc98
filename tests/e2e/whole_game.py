#!/usr/bin/env python3
"""Plays the real program to the end of a game and through its puzzle, as a child does: by clicks
alone, on the real clock. What the child sees is read from the window's pixels; what Zindy says is
read from the sound device's output (SDL's disk driver), where every clip appears sample for
sample, so her ask ("gimme" and a number) is known as a child hears it.

The child's way to win nothing but an ending: ask for any card, draw when sent fishing, and answer
Zindy rightly, learning the sum of each card from Zindy reading it aloud (asking for a card reads
its two addends; a right click reads its sum). The puzzle is solved by comparing each piece with
the picture the hint shows, and swapping every piece into its slot.

Usage: whole_game.py <window id> <sound device file> <clips folder> [screenshot folder]
Prints what it did; exits non-zero with the reason when the program does not do its part."""
import hashlib
import os
import subprocess
import sys
import time

from table import Ear

W, H = 632, 453
GAME_SECONDS = 420  # a whole game takes two to four minutes of Zindy's speech and card flights
STEADY_SECONDS = 1.0  # longer than any pause inside an action (500 ms) and any frame

window, device, clips_dir = sys.argv[1:4]
keep = sys.argv[4] if len(sys.argv) > 4 else ""
started = time.monotonic()


def fail(why):
    print(f"whole-game: {why}", file=sys.stderr)
    sys.exit(1)


def say(what):
    print(f"  {time.monotonic() - started:6.1f} s  {what}", flush=True)


# ---- the screen
def grab():
    # The game's picture only: the caption strip below it is not part of what is played.
    raw = subprocess.run(["import", "-window", window, "-crop", f"{W}x{H}+0+0", "+repage",
                          "-depth", "8", "rgb:-"],
                         capture_output=True, check=False).stdout
    if len(raw) != W * H * 3:
        fail(f"the window could not be read ({len(raw)} bytes)")
    return raw


def pixel(image, x, y):
    i = (y * W + x) * 3
    return tuple(image[i:i + 3])


def crop(image, x, y, w, h):
    return b"".join(image[((y + j) * W + x) * 3:((y + j) * W + x + w) * 3] for j in range(h))


def save(image, name):
    if keep:
        subprocess.run(["convert", "-size", f"{W}x{H}", "-depth", "8", "rgb:-",
                        os.path.join(keep, name + ".png")], input=image, check=True)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def click(x, y, button=1):
    xdotool("mousemove", "--window", window, x, y, "click", button)


# ---- Zindy's voice
ear = Ear(device, clips_dir)


def settle(before, since, timeout=20):
    """Waits for an action to start (the screen changes or Zindy speaks), then for the window to
    stand still: the program takes no click before the action is over. False if nothing
    started."""
    deadline = time.monotonic() + 3
    image = grab()
    while image == before and ear.listen() == since:
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
        image = grab()
    stand_still(image, timeout)
    return True


def stand_still(image, timeout=20):
    steady = time.monotonic()
    deadline = steady + timeout
    while time.monotonic() - steady < STEADY_SECONDS:
        if time.monotonic() > deadline:
            fail("the window never stood still")
        time.sleep(0.1)
        now = grab()
        if now != image:
            image, steady = now, time.monotonic()
    ear.listen()


def act(x, y, button=1):
    """One click of the child's, and what Zindy said because of it."""
    since = ear.listen()
    before = grab()
    for _ in range(2):
        click(x, y, button)
        if settle(before, since):
            return ear.heard[since:]
    fail(f"a click at ({x}, {y}) did nothing")


def number(name):
    return int(name) if name.isdigit() else None


# ---- the card table
SLOT_Y = 373
face = None  # the bottom strip of a card face: the same on every card


def cards(image):
    """The player's occupied slots, each with what its card shows (the card's sum as a picture)."""
    held = {}
    for k in range(1, 8):
        x = 70 * k
        if crop(image, x + 8, SLOT_Y + 62, 54, 12) == face:
            held[k] = hashlib.md5(crop(image, x + 2, SLOT_Y + 20, 66, 34)).hexdigest()
    return held


def card_place(k):
    return 70 * k + 35, SLOT_Y + 40


POND = (312, 309)
sums = {}  # what a card shows -> its sum, from Zindy's readings


def puzzle_up(image):
    # The board's blue frame along its top edge.
    return all(pixel(image, x, 48) == (0, 0, 255) for x in (60, 300, 580))


def play_game():
    global face
    stand_still(grab())  # the books of the deal are laid down first
    image = grab()
    face = crop(image, 4 * 70 + 8, SLOT_Y + 62, 54, 12)  # slot 4 always holds a card after a deal
    if not cards(image):
        fail("no card in the player's row")
    save(image, "table")
    state, asked = "ask", None
    asks = answers = draws = readings = 0
    while True:
        if time.monotonic() - started > GAME_SECONDS:
            fail(f"the game did not end in {GAME_SECONDS} s (asks {asks}, answers {answers})")
        image = grab()
        held = cards(image)
        if state == "ask":
            unknown = [k for k, shows in held.items() if shows not in sums]
            k = (unknown or list(held))[0] if held else None
            if k is None:
                fail("the player is to ask but holds no card")
            said = act(*card_place(k))
            asks += 1
            # The reading: first addend, "plus", second addend.
            if len(said) >= 3 and said[1] == "plus" and number(said[0]) is not None:
                sums[held[k]] = number(said[0]) + number(said[2])
            else:
                fail(f"asking for the card in slot {k}, Zindy said {said}")
            next_state = "ask"  # she handed her cards over without a word
        elif state == "draw":
            said = act(*POND)
            draws += 1
            next_state = None
        else:  # Zindy asked for `asked`
            for k, shows in held.items():
                if shows not in sums:
                    said = act(*card_place(k), button=3)
                    readings += 1
                    if len(said) < 2 or said[0] != "thats" or number(said[1]) is None:
                        fail(f"a right click on slot {k}: Zindy said {said}")
                    sums[shows] = number(said[1])
            right = [k for k, shows in held.items() if sums[shows] == asked]
            said = act(*(card_place(right[0]) if right else POND))
            answers += 1
            next_state = None
        for i, name in enumerate(said):
            if name in ("gimme", "cardwith", "comeon") and i + 1 < len(said):
                next_state, asked = "asked", number(said[i + 1])
            elif name in ("gofish", "pickcard"):
                next_state = "draw"
            elif name in ("yougo", "yourturn", "turnnow"):
                next_state = "ask"
            elif name in ("havefun",):
                next_state = "puzzle"
        if next_state is None:
            fail(f"after a click in state {state}, Zindy said {said}: no turn follows")
        if {"oops", "comeon", "thats"} & set(said):
            fail(f"Zindy reminded the child: {said}")
        state = next_state
        if state == "puzzle":
            break
    winner = "youwon" if "youwon" in ear.heard else "iwon" if "iwon" in ear.heard else None
    if winner is None:
        fail("the game ended with no winner named")
    say(f"the game is over ({winner}): {asks} asks, {draws} draws, {answers} answers, "
        f"{readings} cards read on a right click")


# ---- the puzzle
SLOTS4 = [(41, 47), (316, 47), (41, 206), (316, 206)]  # 2 x 2 pieces of 276 x 160


def piece(image, k):
    x, y = SLOTS4[k - 1]
    return crop(image, x + 4, y + 4, 276 - 8, 160 - 8)  # inside the frames


def arrangement(image, hint):
    shown = {}
    for k in range(1, 5):
        matches = [j for j in range(1, 5) if piece(image, k) == piece(hint, j)]
        if len(matches) != 1:
            fail(f"slot {k} of the puzzle matches {len(matches)} places of the hint picture")
        shown[k] = matches[0]
    if sorted(shown.values()) != [1, 2, 3, 4]:
        fail(f"the pieces on the board are no arrangement of the picture: {shown}")
    return shown


def slot_centre(k):
    x, y = SLOTS4[k - 1]
    return x + 138, y + 80


def play_puzzle():
    image = grab()
    if not puzzle_up(image):
        fail("the puzzle did not open after the game")
    save(image, "puzzle")
    act(68, 430)  # button 4
    board = grab()
    save(board, "four pieces")
    since = ear.listen()
    xdotool("mousemove", "--window", window, 300, 430, "mousedown", 1)
    time.sleep(0.5)
    hint = grab()
    xdotool("mouseup", 1)
    settle(hint, since)
    save(hint, "hint")
    if hint == board:
        fail("holding the hint button changed nothing")
    shown = arrangement(board, hint)
    if arrangement(grab(), hint) != shown:
        fail("releasing the hint button did not bring the pieces back")
    say(f"4 pieces: the board shows the picture's pieces {[shown[k] for k in range(1, 5)]}")
    if all(shown[k] == k for k in shown):
        fail("the shuffle left every piece in its place")
    swaps = 0
    while True:
        k = min(k for k in shown if shown[k] != k)
        m = next(m for m in shown if shown[m] == k)
        act(*slot_centre(k))
        shown[k], shown[m] = shown[m], shown[k]
        swaps += 1
        solved = all(shown[j] == j for j in shown)
        if solved:
            watch_completion(slot_centre(m))
            break
        act(*slot_centre(m))
        if arrangement(grab(), hint) != shown:
            fail("a swap did not exchange the two pieces")
    say(f"solved in {swaps} swaps")


def watch_completion(last_click):
    """The last swap: the board flashes its frame, the picture says "backgame" and the table comes
    back with a new deal."""
    since = ear.listen()
    click(*last_click)
    red = blue = 0
    table = None
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        image = grab()
        top = pixel(image, 300, 48)
        if top == (255, 0, 0):
            red += 1
        elif top == (0, 0, 255):
            blue += 1
        ear.listen()
        if "backgame" in ear.heard[since:] and not puzzle_up(image) and cards(image):
            table = image
            break
        time.sleep(0.05)
    if not red:
        fail("the solved board never flashed red")
    if table is None:
        fail(f"no table with a new deal after the solved puzzle (heard {ear.heard[since:]})")
    save(table, "back at the table")
    say(f"the completion: the frame flashed ({red} red, {blue} blue samples), "
        f"the picture said \"backgame\", and the table is back with {len(cards(table))} cards")


say("playing the game")
play_game()
play_puzzle()
print(f"whole-game: passed in {time.monotonic() - started:.0f} s")
