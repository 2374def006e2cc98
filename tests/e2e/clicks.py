#!/usr/bin/env python3
"""Plays the real program through the X server as a child who double-clicks: two left clicks
0.3 s apart on a card to ask for it, and on the pond after "Go fish", each time while the first
click's action (Zindy's speech, a card's flight) still runs. The second click must do nothing:
the card is read once, the pond gives one draw. A second right click during a reading is read
afterwards, and F11 pressed while Zindy speaks makes the window full screen once she is done.

What the program did is read from Zindy's voice (the sound device's output, every clip by name)
and from the window's pixels. Whether the second click came in time is told by the clocks: the
first click is sent at t0, the second is processed by the X server before t1, and the action the
first click started lasts at least its speech and card flights, scaled by the program's clock
rate: a pair counts only when t1 - t0 is below that. A pair that came too late, on a slow moment
of the machine, tells nothing and does not count; the player goes on until enough pairs have
counted.

Only the pairs where a second action would show count: a second ask after Zindy handed her cards
over, a second pond click after Zindy asked for a card (an answer: "Oops!" or her draw). A second
click after "Go fish", or on the pond when the draw gave the asked card, does nothing either way.

Usage: clicks.py <window id> <sound device file> <clips folder> <clock rate> <pairs of each kind>
                 <right-click pairs> <file for the counts> [folder for a failure's screenshot]
Prints what it did; exits non-zero with the reason when the program does not do its part. The
counts go to the file as "card pond right", once all have counted."""
import hashlib
import os
import sys
import time

from table import Display, Ear, activate, answer, run

window = int(sys.argv[1], 0)
device, clips_dir = sys.argv[2:4]
RATE = int(sys.argv[4])
WANTED = int(sys.argv[5])
RIGHT_PAIRS = int(sys.argv[6])
counts_file = sys.argv[7]
keep = sys.argv[8] if len(sys.argv) > 8 else ""
W, H = 632, 453
GAP = 0.3  # between the two clicks of a pair
RIGHT_GAP = 0.1  # between two right clicks: a reading is short at a fast clock
# Longer than any pause inside an action (500 ms of the program's clock) and any frame, however
# fast the clock: the window has stood still that long when an action is over.
STEADY = max(0.4, 3 * 0.5 / RATE)
DEADLINE = 900  # seconds: a program that plays on but never lets the pairs count fails

started = time.monotonic()
x = Display()
ear = Ear(device, clips_dir)


def fail(why):
    print(f"clicks: {why}", file=sys.stderr)
    titles = [run("xdotool", "getwindowname", w).strip()
              for w in run("xdotool", "search", "--onlyvisible", "--name", ".").split()]
    print(f"clicks: the windows on the screen: {titles}; Zindy's last words: {ear.heard[-12:]}",
          file=sys.stderr)
    if keep:
        run("import", "-window", "root", os.path.join(keep, "failed.png"))
    sys.exit(1)


def say(what):
    print(f"  {time.monotonic() - started:6.1f} s  {what}", flush=True)


# ---- the least each action lasts, in ticks of the program's clock: the speech steps and card
# flights that surely run in it, whatever else follows
READING = 450 + 100 + 550 + 100 + 450 + 500  # an ask: the two addends joined by "plus"
FLIGHT = 12 * 100
ASK = 1820 + 250 + 450  # Zindy's ask, "cardwith" the shorter of her two, and the number
SAY_CARD = 870 + 250 + 450  # a right click: "thats" and the number


def in_time(elapsed, ticks):
    # A tenth to spare for the clock's granularity and the scheduler.
    return elapsed < 0.9 * ticks / RATE / 1000


# ---- the screen
EYES = [(273, 34, 32, 22), (329, 35, 36, 22)]  # Zindy's blink, every 10 s, is no action


def grab():
    image = x.grab(window, 0, 0, W, H)
    if image is None:
        fail("the window could not be read")
    return image


def still_part(image):
    masked = bytearray(image)
    for ex, ey, ew, eh in EYES:
        for y in range(ey, ey + eh):
            masked[(y * W + ex) * 3:(y * W + ex + ew) * 3] = bytes(ew * 3)
    return bytes(masked)


def crop(image, cx, cy, w, h):
    return b"".join(image[((cy + j) * W + cx) * 3:((cy + j) * W + cx + w) * 3] for j in range(h))


# Clips that Zindy always follows with more words of the same action: the window standing still
# after one of them is a pause in her speech (or the program held up a moment), not the end.
LEADING = {"plus", "gimme", "cardwith", "ubookof", "bookof", "thats", "oops", "comeon",
           "ipick", "youwon", "iwon"}
QUIET_END = 5  # seconds still after a leading clip: the action is over all the same


def over(said):
    if not said:
        return True
    if said[-1] in LEADING:
        return False
    # A number after none of those is the first addend of a reading.
    return number(said[-1]) is None or (len(said) > 1 and said[-2] in LEADING)


def settle(before, since, done=None, start_timeout=10):
    """Waits for an action to start (the window changes or Zindy speaks), then for it to end: the
    window stands still, Zindy is silent and what she said last, or `done` where given, tells that
    the action is over. False if nothing started: the click came while the program still acted,
    and was dropped. (Clicked again sooner, a click that the program was only slow to take would
    be a second click.)"""
    deadline = time.monotonic() + start_timeout
    before = still_part(before)
    image = still_part(grab())
    while image == before and ear.listen() == since:
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
        image = still_part(grab())
    stand_still(image)
    quiet = time.monotonic()
    while time.monotonic() - quiet < QUIET_END:
        said = ear.heard[since:]
        if over(said) and (done is None or done(said)):
            break
        heard = len(ear.heard)
        stand_still()
        if len(ear.heard) != heard:
            quiet = time.monotonic()
    return True


def stand_still(image=None, timeout=30):
    image = image or still_part(grab())
    heard = ear.listen()
    steady = time.monotonic()
    deadline = steady + timeout
    while time.monotonic() - steady < STEADY:
        if time.monotonic() > deadline:
            fail("the window never stood still")
        time.sleep(0.02)
        now = still_part(grab())
        if now != image or ear.listen() != heard:
            image, heard, steady = now, len(ear.heard), time.monotonic()


def click_at(cx, cy, button=1):
    x.move(window, cx, cy)
    x.click(button)


def act(cx, cy, button=1, done=None):
    """One click, and what Zindy said because of it."""
    for _ in range(3):
        since = ear.listen()
        before = grab()
        click_at(cx, cy, button)
        if settle(before, since, done and done(before)):
            return ear.heard[since:]
    fail(f"a click at ({cx}, {cy}) did nothing")


def pair(cx, cy, button=1, gap=GAP):
    """Two clicks `gap` apart; the time from sending the first to the second processed."""
    x.move(window, cx, cy)
    t0 = time.monotonic()
    x.click(button)
    time.sleep(max(0.0, t0 + gap - time.monotonic()))
    x.click(button)
    return time.monotonic() - t0


# ---- the card table
SLOT_Y = 373
POND = (312, 309)
face = None  # the bottom strip of a card face: the same on every card
sums = {}  # what a card shows -> its sum, from Zindy's readings


def cards(image):
    """The player's occupied slots, each with what its card shows."""
    held = {}
    for k in range(1, 8):
        cx = 70 * k
        if crop(image, cx + 8, SLOT_Y + 62, 54, 12) == face:
            held[k] = hashlib.md5(crop(image, cx + 2, SLOT_Y + 20, 66, 34)).hexdigest()
    return held


def card_place(k):
    return 70 * k + 35, SLOT_Y + 40


def copies(image, k):
    """How many cards slot k holds: each card under the top one shows its edge above it, with two
    rows of the card's dark blue border."""
    column = 70 * k + 10
    rows = [image[(y * W + column) * 3:(y * W + column) * 3 + 3] for y in range(SLOT_Y - 21, SLOT_Y)]
    return 1 + rows.count(bytes((0, 0, 128))) // 2


# What the player has learnt of Zindy's hand: the sums she holds (she asked for them) and those she
# lacks (she sent him fishing for them, or just handed them all over), until she draws again. Only
# an ask she answers with her cards shows whether a second click asks again: the player asks for
# what she holds, as far as he knows, and else for what he holds fewest of.
holds, lacks = set(), set()


def learn_hand(said, asked_for=None):
    for i, name in enumerate(said[:-1]):
        n = number(said[i + 1])
        if name in ASKS and n is not None:
            holds.add(n)
            lacks.clear()  # she may have drawn before she asked
        elif name in ("ubookof", "bookof") and n is not None:
            holds.discard(n)
            lacks.add(n)
    if asked_for is not None:
        holds.discard(asked_for)
        lacks.add(asked_for)


def choose_ask(held, image):
    def rank(k):
        n = sums.get(held[k])
        if n in holds:
            return 0, 0, k
        if n in lacks:
            return 2, 0, k
        return 1, copies(image, k), k
    return min(held, key=rank)


def number(name):
    return int(name) if name.isdigit() else None


ASKS = ("gimme", "cardwith")


def next_state(said, state):
    """The turn after what Zindy said: the last of her words that tells it."""
    learn_hand(said)
    asked = None
    for i, name in enumerate(said):
        if name in ASKS + ("comeon",) and i + 1 < len(said) and number(said[i + 1]) is not None:
            state, asked = "asked", number(said[i + 1])
        elif name in ("gofish", "pickcard"):
            state = "draw"
        elif name in ("yougo", "yourturn", "turnnow"):
            state = "ask"
        elif name == "havefun":
            state = "puzzle"
    return state, asked


def learn_reading(said, shows):
    """The sum of the card asked for, from the first reading of its two addends."""
    if "plus" in said:
        i = said.index("plus")
        if i >= 1 and i + 1 < len(said) and None not in (number(said[i - 1]), number(said[i + 1])):
            sums[shows] = number(said[i - 1]) + number(said[i + 1])
            learn_hand(said, sums[shows])
            return
    fail(f"asking for a card, Zindy said {said}")


def read_card(k, shows):
    said = act(*card_place(k), button=3)
    if len(said) < 2 or said[-2] != "thats" or number(said[-1]) is None:
        fail(f"a right click on slot {k}: Zindy said {said}")
    sums[shows] = number(said[-1])


counted = {"card": 0, "pond": 0, "right": 0}
late = {"card": 0, "pond": 0, "right": 0}
silent = {"card": 0, "pond": 0}


def ask_ended(k):
    """What ends an ask for the card in slot k, the table before it being `before`: "Go fish", or
    Zindy's cards in the player's slot (or their book laid down), or her turn."""
    def ended(before):
        held, count = cards(before), copies(before, k)

        def done(said):
            if {"gofish", "pickcard", "havefun", *ASKS} & set(said):
                return True
            image = grab()
            return cards(image) != held or copies(image, k) > count
        return done
    return ended


def card_pair(k, held):
    """Two clicks on the card in slot k, the player to ask."""
    since = ear.listen()
    before = grab()
    elapsed = pair(*card_place(k))
    if not settle(before, since, ask_ended(k)(before)):
        return "ask", None  # the pair came in the middle of something: the state is as it was
    said = ear.heard[since:]
    learn_reading(said, held[k])
    readings = said.count("plus")
    state, asked = next_state(said, "ask")
    if not in_time(elapsed, READING + FLIGHT):
        late["card"] += 1
    elif readings > 1:
        fail(f"two clicks {elapsed:.2f} s apart on a card acted twice: Zindy said {said}")
    elif state == "ask" and k in cards(grab()) and not any(a in said for a in ASKS):
        counted["card"] += 1  # she handed cards over: a second ask would have been heard
    else:
        silent["card"] += 1
    return state, asked


def pond_pair():
    """Two clicks on the pond, the player sent fishing."""
    since = ear.listen()
    before = grab()
    elapsed = pair(*POND)
    if not settle(before, since):
        return "draw", None
    said = ear.heard[since:]
    state, asked = next_state(said, "draw")
    asks = sum(said.count(a) for a in ASKS)
    # What only an answer to her ask says: the objection, her draw's turn speech, her books.
    answered = {"oops", "yourturn", "turnnow", "ipick", "bookof"} & set(said) or asks > 1
    if not in_time(elapsed, FLIGHT + ASK):
        late["pond"] += 1
    elif answered:
        fail(f"two clicks {elapsed:.2f} s apart on the pond acted twice: Zindy said {said}")
    elif asks == 1:
        counted["pond"] += 1
    else:
        silent["pond"] += 1  # the draw gave the asked card: a second pond click does nothing
    return state, asked


def right_pair(k, shows):
    """Two right clicks on a card: both are read, the second after the first."""
    since = ear.listen()
    before = grab()
    elapsed = pair(*card_place(k), button=3, gap=RIGHT_GAP)
    settle(before, since)
    # The second reading may begin after the window has stood still a moment.
    deadline = time.monotonic() + 3
    while ear.heard[since:].count("thats") < 2 and time.monotonic() < deadline:
        stand_still()
    said = ear.heard[since:]
    if len(said) >= 2 and said[0] == "thats" and number(said[1]) is not None:
        sums[shows] = number(said[1])
    if not in_time(elapsed, SAY_CARD):
        late["right"] += 1
    elif said.count("thats") != 2 or said[0::2] != ["thats", "thats"] or said[1] != said[3]:
        fail(f"two right clicks {elapsed:.2f} s apart on a card: Zindy said {said}, "
             "not the card's reading twice")
    else:
        counted["right"] += 1


# ---- F11 during speech
def client_size():
    out = run("xdotool", "getwindowgeometry", window)
    for line in out.splitlines():
        if "Geometry:" in line:
            return line.split()[-1]
    return ""


def wait_size(size, what, timeout=20):
    deadline = time.monotonic() + timeout
    while client_size() != size:
        if time.monotonic() > deadline:
            fail(f"{what}: the window is {client_size()}, not {size}")
        time.sleep(0.05)


def key(name):
    run("xdotool", "key", name)


def f11_during_speech(k, held, screen, windowed):
    """An ask, and F11 pressed while Zindy reads the card: full screen once she is done."""
    activate(window)
    since = ear.listen()
    before = grab()
    x.move(window, *card_place(k))
    t0 = time.monotonic()
    x.click(1)
    time.sleep(0.1)
    key("F11")
    elapsed = time.monotonic() - t0
    if not settle(before, since, ask_ended(k)(before)):
        fail("an ask with F11 pressed during it did nothing")
    said = ear.heard[since:]
    learn_reading(said, held[k])
    wait_size(screen, "F11 pressed while Zindy spoke")
    timely = in_time(elapsed, READING)
    if timely:
        say(f"F11 pressed {elapsed:.2f} s into an ask: full screen once Zindy was done")
    else:
        say(f"F11 came {elapsed:.2f} s after the click, maybe after the reading: again later")
    return_windowed(windowed)
    return (*next_state(said, "ask"), timely)


def return_windowed(windowed):
    stand_still()
    key("F11")
    wait_size(windowed, "F11 in full screen")
    stand_still()


# ---- the game
def back_to_the_table():
    """The puzzle after a game: Escape and Yes to its question deal a new game."""
    stand_still()
    for _ in range(3):  # a key pressed as the window takes the focus can be lost
        activate(window)
        key("Escape")
        if answer("Are you sure.", "Return", 5):
            break
    else:
        fail("Escape on the puzzle asked nothing")
    deadline = time.monotonic() + 20
    while not cards(grab()):
        if time.monotonic() > deadline:
            fail("no new deal after the puzzle")
        time.sleep(0.05)
    stand_still()


def main():
    global face
    stand_still()  # the books of the deal are laid down first
    image = grab()
    face = crop(image, 4 * 70 + 8, SLOT_Y + 62, 54, 12)  # slot 4 always holds a card after a deal
    windowed = client_size()
    screen = run("xdotool", "getdisplaygeometry").split()
    screen = f"{screen[0]}x{screen[1]}"
    state, asked = "ask", None
    f11_done = False
    games = 1
    reminded = 0
    shown = 0
    while min(counted["card"], counted["pond"]) < WANTED or counted["right"] < RIGHT_PAIRS:
        if time.monotonic() - started > DEADLINE:
            fail(f"after {DEADLINE} s too few pairs counted: {counted} (too late: {late})")
        if sum(counted.values()) >= shown + 10:
            shown = sum(counted.values())
            say(f"pairs counted so far: {counted}")
        held = cards(grab())
        if state == "puzzle":
            back_to_the_table()
            games += 1
            state = "ask"
            continue
        if state in ("ask", "draw", "asked") and not held:
            stand_still()
            held = cards(grab())
        if state == "ask":
            if not held:
                fail("the player is to ask but holds no card")
            k = choose_ask(held, grab())
            if not f11_done:
                state, asked, f11_done = f11_during_speech(k, held, screen, windowed)
                continue
            if counted["card"] < WANTED:
                state, asked = card_pair(k, held)
            else:
                said = act(*card_place(k), done=ask_ended(k))
                learn_reading(said, held[k])
                state, asked = next_state(said, "ask")
        elif state == "draw":
            if counted["pond"] < WANTED:
                state, asked = pond_pair()
            else:
                state, asked = next_state(act(*POND), "draw")
        elif state == "asked":
            for k, shows in held.items():
                if shows not in sums:
                    if counted["right"] < RIGHT_PAIRS:
                        right_pair(k, shows)
                    if shows not in sums:
                        read_card(k, shows)
            right = [k for k, shows in held.items() if sums[shows] == asked]
            said = act(*(card_place(right[0]) if right else POND))
            if not right:
                lacks.clear()  # she went fishing
            state, asked = next_state(said, "asked")
            if state == "asked" and {"oops", "comeon", "thats"} & set(said):
                # A reminder: what the cards were taken to be is read again.
                reminded += 1
                if reminded > 3:
                    fail(f"answering Zindy's ask for {asked}, she said {said}, again and again")
                for shows in held.values():
                    sums.pop(shows, None)
            else:
                reminded = 0
    say(f"done in {games} games; pairs too late to count: {late}; where a second click does "
        f"nothing anyway: {silent}")
    with open(counts_file, "w") as f:
        print(counted["card"], counted["pond"], counted["right"], file=f)


main()
