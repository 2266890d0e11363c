"""A person at the table: reads the table from the probe, aims by tapping the
felt, strikes by pulling the power meter, and checks what the window shows."""

import math
import time

from PIL import Image

from pool_window import WindowTestError, centre

FULL_STEPS = 50


def match_of(state):
    return state.get("match") or {}


def settled_turn(state):
    """A turn that has started and waits for its shot: nothing rolls, the clock runs."""
    m = match_of(state)
    return (state.get("scene") == "Game" and m and m["result"] is None and not m["ballsMoving"]
            and not m["clockStopped"] and not m["shotPending"] and m["shooting"])


def ball(state, n):
    for b in match_of(state)["balls"]:
        if b["n"] == n:
            return b
    return None


def distance(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def nearest_ball(state):
    """The object ball nearest the cue ball."""
    cue = ball(state, 0)["screen"]
    others = [b for b in match_of(state)["balls"] if b["n"] != 0 and b["on"]]
    return min(others, key=lambda b: distance(b["screen"], cue))


def pot_aim(state, n):
    """The ghost-ball point for potting ball n into the pocket it lies best for
    from the cue ball (the straightest line), and that pocket; None if off."""
    m = match_of(state)
    target, cue = ball(state, n), ball(state, 0)
    if not target or not target["on"] or not cue or not cue["on"]:
        return None
    r = m["ballRadius"]
    best = None
    for pocket in m["pockets"]:
        p, t, c = pocket["screen"], target["screen"], cue["screen"]
        to_pocket = (p[0] - t[0], p[1] - t[1])
        length = math.hypot(*to_pocket)
        if length < 1:
            continue
        ghost = (t[0] - to_pocket[0] / length * 2 * r, t[1] - to_pocket[1] / length * 2 * r)
        shot = (ghost[0] - c[0], ghost[1] - c[1])
        cut = abs(math.atan2(to_pocket[1], to_pocket[0]) - math.atan2(shot[1], shot[0]))
        cut = min(cut, 2 * math.pi - cut)
        if cut < math.radians(60) and (best is None or cut < best[0]):
            best = (cut, ghost, pocket["tag"])
    return best and (best[1], best[2])


def aim_at(game, point):
    """A tap on the table turns the cue so the shot goes towards the point."""
    game.click(point)
    time.sleep(0.3)


def pull_meter(game, state, steps):
    """Presses the power meter's cue and pulls it down for the given steps, then lets go."""
    pieces = state["pieces"]
    slider = pieces.get("ShotPower/Slot/ShotPowerCue")
    end = pieces.get("ShotPower/PosEnd")
    if not slider or not end:
        raise WindowTestError("the power meter is not on the screen")
    start = centre(slider["rect"])
    length = end["point"][1] - start[1]
    pull = length * min(1.0, (steps + 0.5) / FULL_STEPS)
    if steps >= FULL_STEPS:
        pull = length * 1.1
    game.drag(start, (start[0], start[1] + pull), steps=max(8, int(abs(pull) / 12)))


def shoot(game, state, aim_point, steps):
    aim_at(game, aim_point)
    pull_meter(game, game.state(), steps)


def _inside(rect, x, y, margin=0):
    left, top, w, h = rect
    return left + margin <= x < left + w - margin and top + margin <= y < top + h - margin


def _interface_over(state, table_rect):
    """The rectangles of the texts and buttons that may lie over the table
    (a message bubble, the replay buttons): the cue is not looked for under
    them. Anything nearly as large as the table is a touch area, not a cover."""
    limit = 0.25 * table_rect[2] * table_rect[3]
    rects = [t["rect"] for t in state.get("texts", [])] + [b["rect"] for b in state.get("buttons", [])]
    return [r for r in rects if r[2] * r[3] < limit]


def cue_drawn(game, state, screenshot, picture_dir):
    """Whether the window shows the cue picture along the cue's axis: the
    picture, sampled along its middle row where it lies over the table and
    clear of the balls, the ball-in-hand marker and the interface, matches the
    drawn pixels. A cue aimed out of a corner may show too little of itself
    over the cloth to judge; then the whole window is looked at (the cue is
    drawn over the rail and the background as well)."""
    cue = state["pieces"].get("Cue")
    table = state["pieces"].get("Table")
    if not cue or not table:
        return False
    picture = Image.open(f"{picture_dir}/{cue['picture'].split('/')[-1]}").convert("RGBA")
    counted, matched = _cue_samples(state, cue, picture, screenshot, table["rect"], margin=6)
    if counted < 8:
        counted, matched = _cue_samples(state, cue, picture, screenshot, (0, 0, *screenshot.size), margin=2)
    return counted >= 8 and matched >= 0.6 * counted


def _cue_samples(state, cue, picture, screenshot, region, margin):
    """How many points along the cue's axis inside the region can be judged,
    and how many of them show the cue picture's colour."""
    (x0, y0), (x1, y1) = cue["axis"]
    m = match_of(state)
    r = m.get("ballRadius", 20)
    balls = [b["screen"] for b in m.get("balls", []) if b["on"]]
    hand = state["pieces"].get("BallHand")
    covers = _interface_over(state, state["pieces"]["Table"]["rect"])
    matched = counted = 0
    for i in range(200):
        t = i / 199
        sx, sy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        if not _inside(region, sx, sy, margin=margin):
            continue
        if hand and _inside(hand["rect"], sx, sy):
            continue
        if any(_inside(rect, sx, sy, margin=-24) for rect in covers):
            continue
        if any(distance((sx, sy), b) < 1.3 * r for b in balls):
            continue
        pr, pg, pb, pa = picture.getpixel((min(picture.width - 1, int(t * picture.width)), picture.height // 2))
        if pa < 200:
            continue
        counted += 1
        cr, cg, cb = screenshot.getpixel((int(sx), int(sy)))
        if (abs(cr - pr) + abs(cg - pg) + abs(cb - pb)) / 3 < 40:
            matched += 1
    return counted, matched


def same_cue_place(a, b):
    """Two snapshots of the cue that put it within a hair of the same place
    (a busy machine may never give two identical ones while the computer
    sweeps the cue round)."""
    if a is None or b is None:
        return a is b
    (ax0, ay0), (ax1, ay1) = a["axis"]
    (bx0, by0), (bx1, by1) = b["axis"]
    turn = abs(math.atan2(ay1 - ay0, ax1 - ax0) - math.atan2(by1 - by0, bx1 - bx0))
    turn = min(turn, 2 * math.pi - turn)
    return a["picture"] == b["picture"] and distance((ax1, ay1), (bx1, by1)) < 3 and turn < math.radians(0.4)


def wait_for_still_cue(game, timeout=30.0):
    """A screenshot taken between two probe snapshots that agree on where the
    cue is (the computer turns it while it aims), and the later snapshot."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        before = game.state()
        shot = game.screenshot()
        after = game.wait_for("the next probe snapshot", lambda s: s["frame"] != before["frame"], 5, poll=0.03)
        a, b = before["pieces"].get("Cue"), after["pieces"].get("Cue")
        if same_cue_place(a, b) and match_of(before).get("cueShown") == match_of(after).get("cueShown"):
            return after, shot
        time.sleep(0.05)
    raise WindowTestError("the cue never held still long enough to look at")


def banner_has_words(screenshot, rect):
    """Whether the middle of the banner carries its words: letters drawn in
    white stand out of the ribbon's colour over a good part of its middle."""
    left, top, w, h = rect
    box = (int(left + 0.2 * w), int(top + 0.35 * h), int(left + 0.8 * w), int(top + 0.8 * h))
    band = screenshot.crop(box).convert("RGB")
    pixels = list(band.getdata())
    white = sum(1 for r, g, b in pixels if min(r, g, b) > 225)
    return len(pixels) > 0 and white / len(pixels) > 0.04
