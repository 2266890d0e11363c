"""The practice table and the match's controls in the real window, at the
screen sizes players have, driven by the system's mouse: taps aim, the
power meter's pull, the leave button, and the pieces of the table view
(magnifier, shot clock, ball-in-hand marker, ghost ball) where a person
can see them."""

import argparse
import sys
import time
import unittest

from pool_window import Display, Game, centre
import table_player as tp

ARGS = None


def inside(rect, outer, margin=0):
    l, t, w, h = rect
    ol, ot, ow, oh = outer
    return l >= ol + margin and t >= ot + margin and l + w <= ol + ow - margin and t + h <= ot + oh - margin


class TableInTheWindow(unittest.TestCase):
    size = (1920, 1080)

    def setUp(self):
        self.display = Display(*self.size)
        self.game = Game(self.display, ARGS.pool)

    def tearDown(self):
        self.game.close()
        self.display.close()

    def open_table(self, label):
        g = self.game
        s = g.wait_for("the menu", lambda s: s["scene"] == "Menu" and g.button(s, label=label))
        g.press_button(s, label=label)
        if label == "PLAY":
            s = g.wait_for("the tables", lambda s: g.button(s, path="Tables/Table0"))
            time.sleep(0.8)
            g.press_button(g.state(), path="Tables/Table0")
        # a table's match goes through the matching screen, which seats the
        # computer after 20 s (nobody else searches offline)
        s = g.wait_for("the table", tp.settled_turn, 45 if label == "PLAY" else 20)
        time.sleep(1.4)  # the meter wakes 1.2 s into a turn
        return g.state()

    def save(self, name):
        self.game.screenshot().save(f"{ARGS.artifacts}/{name}-{self.size[0]}x{self.size[1]}.png")

    def test_taps_aim_and_the_table_pieces_show_where_a_person_sees_them(self):
        g = self.game
        s = self.open_table("PRACTICE")
        window = [0, 0, *g.size]

        # the shot clock goes round the avatar, not behind it: its colour shows
        # on every side of the picture (the top is where its time runs out from)
        clock, avatar = s["pieces"]["Canvas/Player1/AvatarClock1"]["rect"], s["pieces"]["Canvas/Player1/Avatar1"]["rect"]
        picture = g.screenshot()
        al, at, aw, ah = avatar
        for name, (x, y) in {"left": (al - 5, at + ah / 2), "right": (al + aw + 4, at + ah / 2),
                             "bottom": (al + aw / 2, at + ah + 4)}.items():
            r, gr, b = picture.getpixel((int(x), int(y)))
            self.assertTrue(gr > 150 and gr > r + 60 and gr > b + 30,
                            f"the clock's green is not seen {name} of the avatar (at {x:.0f},{y:.0f}: {(r, gr, b)})")
        self.assertTrue(inside(avatar, clock))

        # the ball-in-hand marker leaves the cue ball in sight
        m = tp.match_of(s)
        self.assertTrue(m["cueInHand"])
        hand = s["pieces"]["BallHand"]["rect"]
        cue_ball, r = tp.ball(s, 0)["screen"], m["ballRadius"]
        hl, ht, hw, hh = hand
        self.assertFalse(hl <= cue_ball[0] <= hl + hw and ht <= cue_ball[1] <= ht + hh,
                         "the marker covers the cue ball's centre")
        self.assertLess(max(0, cue_ball[1] + r - ht), 0.6 * r, "the marker covers most of the cue ball")

        # a tap on the felt aims there; a tap into a near corner pocket puts the
        # ghost ball in the pocket's mouth, and whatever the aim meets, the
        # ghost ball lies on the cloth, never on the rail
        pockets = {p["tag"]: p["screen"] for p in m["pockets"]}
        xs, ys = [p[0] for p in pockets.values()], [p[1] for p in pockets.values()]
        for tag in ("Pot1", "Pot4", "Pot3", "Pot6"):
            before = g.state()["pieces"]["Cue"]["axis"]
            tp.aim_at(g, pockets[tag])
            s = g.wait_for("the cue to turn to the tap", lambda s: s["pieces"]["Cue"]["axis"] != before, 3)
            time.sleep(0.2)
            ghost = g.state()["pieces"]["TargetLine/Circle"]["point"]
            self.assertTrue(min(xs) + r / 2 <= ghost[0] <= max(xs) - r / 2 and min(ys) + r / 2 <= ghost[1] <= max(ys) - r / 2,
                            f"aimed at {tag}: the ghost ball at {ghost} lies on the rail")
            if tag in ("Pot1", "Pot4"):
                self.assertLess(tp.distance(ghost, pockets[tag]), 2 * r, f"aimed into {tag}: the ghost ball is not in its mouth")
        self.save("aim-into-pocket")

        # holding a finger on a ball shows it magnified, all of it on the screen
        g.move(tp.ball(s, 5)["screen"])
        self.display.xdotool("mousedown", "1")
        try:
            s = g.wait_for("the magnifier", lambda s: "Magnifier/Glass" in s["pieces"], 3)
            time.sleep(0.3)
            s = g.state()
            self.save("magnifier")
            self.assertTrue(inside(s["pieces"]["Magnifier/Glass"]["rect"], window),
                            f"the magnifier {s['pieces']['Magnifier/Glass']['rect']} leaves the {g.size} window")
        finally:
            self.display.xdotool("mouseup", "1")

    def test_the_meter_keeps_its_cue_in_the_slot_and_a_soft_pull_rolls_a_short_way(self):
        g = self.game
        s = self.open_table("PRACTICE")
        table = s["pieces"]["Table"]["rect"]
        start = tp.ball(s, 0)["screen"]
        # straight up the short way, clear of the rack
        tp.aim_at(g, (start[0], table[1] + 30))
        s = g.state()

        # pulled right down, the meter's cue stays inside the meter
        back = s["pieces"]["ShotPower/Back"]["rect"]
        slider = s["pieces"]["ShotPower/Slot/ShotPowerCue"]["rect"]
        grip = centre(slider)
        background = g.screenshot().getpixel((3, int(back[1] + back[3] / 2)))
        g.move(grip)
        self.display.xdotool("mousedown", "1")
        try:
            for i in range(1, 21):
                g.move((grip[0], grip[1] + i * (g.size[1] - grip[1]) / 20))
                time.sleep(0.02)
            time.sleep(0.3)
            picture = g.screenshot()
        finally:
            # back up to the start before letting go: no shot
            g.move(grip)
            time.sleep(0.2)
            self.display.xdotool("mouseup", "1")
        below = [picture.getpixel((int(x), int(y)))
                 for x in range(int(slider[0]) + 4, int(slider[0] + slider[2]) - 4, 3)
                 for y in range(int(back[1] + back[3]) + 2, int(back[1] + back[3]) + 8)]
        strange = [p for p in below if sum(abs(a - b) for a, b in zip(p, background)) > 60]
        self.assertLess(len(strange), 0.1 * len(below), "the meter's cue is drawn below the meter")
        self.assertIsNone(tp.match_of(g.state())["result"])

        # eight steps of the meter: a gentle roll, not a trip round the table
        # (how far the ball gets while it rolls: a break this soft is a foul,
        # and the cue ball goes back to the head spot once it rests)
        time.sleep(1.4)
        s = g.wait_for("the turn", tp.settled_turn, 5)
        tp.pull_meter(g, s, 8)
        g.wait_for("the roll to start", lambda s: tp.match_of(s)["ballsMoving"], 5)
        furthest = [0.0]

        def rested(s):
            furthest[0] = max(furthest[0], tp.distance(tp.ball(s, 0)["screen"], start))
            return not tp.match_of(s)["ballsMoving"]
        g.wait_for("the roll to end", rested, 20, poll=0.05)
        rolled = furthest[0]
        self.assertLess(rolled, 0.3 * table[2], f"eight steps rolled {rolled:.0f} px on a {table[2]:.0f} px table")
        self.assertGreater(rolled, 0.03 * table[2], "eight steps barely moved the ball")

    def test_the_leave_button_asks_in_the_words_of_the_match(self):
        g = self.game
        cases = [("PRACTICE", "Leave this practice game?", "LEAVE"),
                 ("PLAY", "Leave this match? It ends without a prize.", "STAY")]
        for label, words, answer in cases:
            if label == "PLAY":
                g.wait_for("the menu", lambda s: s["scene"] == "Menu", 10)
            self.open_table(label)
            g.press_button(g.state(), path="Canvas/Leave")
            s = g.wait_for("the leave question", lambda s: any(t["path"].endswith("ExitGameMessage")
                                                                for t in s["texts"]), 5)
            time.sleep(0.6)  # the panel grows in
            s = g.state()
            shown = [t["text"] for t in s["texts"] if t["path"].endswith("ExitGameMessage")]
            self.assertEqual(shown, [words])
            self.save(f"leave-{label.lower()}")
            g.press_button(s, label=answer)
            if answer == "LEAVE":
                g.wait_for("the menu", lambda s: s["scene"] == "Menu", 10)
                # an advertisement on the way out, closed as a person closes it
                s = g.wait_for("the advertisement", lambda s: g.button(s, path="AdVideoPopup/Panel/Close"), 10)
                time.sleep(0.6)
                g.press_button(g.state(), path="AdVideoPopup/Panel/Close")
                g.wait_for("the advertisement gone", lambda s: not g.button(s, path="AdVideoPopup/Panel/Close"), 10)
            else:
                g.wait_for("the question to go", lambda s: not any(t["path"].endswith("ExitGameMessage")
                                                                   for t in s["texts"]), 5)
                self.assertEqual(g.state()["scene"], "Game")


class SmallWindow(TableInTheWindow):
    """The same at 1280x720 (a window of 1152x648 on that screen)."""
    size = (1280, 720)

    test_the_leave_button_asks_in_the_words_of_the_match = None
    test_the_meter_keeps_its_cue_in_the_slot_and_a_soft_pull_rolls_a_short_way = None


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--pool", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--artifacts", default=".")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
