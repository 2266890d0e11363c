"""A match against the computer, played in the real window with the system's
mouse: the menu's buttons, a tap on the felt to aim, the power meter pulled
and released. Checks what a person sees at every turn: the cue drawn, the
bubble telling the present turn, the result banner with its picture."""

import argparse
import sys
import time
import unittest

from pool_window import Display, Game, WindowTestError
import table_player as tp

ARGS = None


def bubble_fault(state):
    """A bubble message about a turn that is not the present one."""
    m = tp.match_of(state)
    bubble = m.get("bubble") if m else None
    if not bubble or not bubble.endswith("'s turn") or m["result"] is not None:
        return None
    name = bubble[: -len("'s turn")]
    present = m["names"][m["turn"] - 1]
    if name != present:
        return f"the bubble says {bubble!r} while it is {present}'s turn"
    return None


class MatchAgainstComputer(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.game = Game(self.display, ARGS.pool)

    def tearDown(self):
        self.game.close()
        self.display.close()

    def watch(self, what, condition, timeout):
        """Waits like Game.wait_for, and checks the bubble on every look."""
        def check(state):
            fault = bubble_fault(state)
            if fault:
                self.game.screenshot().save(f"{ARGS.artifacts}/stale-bubble.png")
                self.fail(fault)
            return condition(state)
        return self.game.wait_for(what, check, timeout)

    def test_every_turn_shows_the_cue_and_the_end_shows_the_banner(self):
        g = self.game
        self.assertEqual(self.display.xdotool("getwindowname", g.window).strip(), "Baize & Brass",
                         "the window carries the game's name")
        s = g.wait_for("the menu", lambda s: s["scene"] == "Menu" and g.button(s, label="PLAY"))
        g.press_button(s, label="PLAY")
        s = g.wait_for("the tables", lambda s: g.button(s, path="Tables/Table0"))
        time.sleep(0.8)  # the tables slide in
        g.press_button(g.state(), path="Tables/Table0")
        # the matching screen seats the computer after 20 s (nobody else searches offline)
        self.watch("the table", lambda s: s["scene"] == "Game" and tp.match_of(s), 45)

        turns = {1: 0, 2: 0}
        shots = 0
        deadline = time.time() + ARGS.minutes * 60
        while time.time() < deadline:
            s = self.watch("a turn to start, or the match to end",
                           lambda s: tp.match_of(s).get("result") is not None or tp.settled_turn(s), 90)
            m = tp.match_of(s)
            if m["result"] is not None:
                break
            time.sleep(0.6)  # the cue and the aim come back a quarter of a second into the turn
            s, picture = tp.wait_for_still_cue(g)
            m = tp.match_of(s)
            if m["result"] is not None or not tp.settled_turn(s):
                continue
            who = m["turn"]
            turns[who] += 1
            label = f"turn {sum(turns.values())} (seat {who})"
            if not m["cueShown"] or not tp.cue_drawn(g, s, picture, ARGS.pictures):
                picture.save(f"{ARGS.artifacts}/no-cue.png")
                self.fail(f"{label}: the cue is not drawn (state says shown={m['cueShown']})")
            if who == 2:
                # the computer aims and strikes by itself
                self.watch("the computer's shot", lambda s: tp.match_of(s).get("ballsMoving")
                           or tp.match_of(s).get("result") is not None or tp.match_of(s).get("turn") != 2, 90)
            else:
                time.sleep(1.3)  # the meter does not move in the first 1.2 s of a turn
                s = g.state()
                # break hard, let the computer have a few turns, then end it by potting the eight
                plan = tp.pot_aim(s, 8) if shots > 0 and turns[2] >= 2 else None
                if shots == 0:
                    aim, steps = tp.ball(s, 1)["screen"], 50
                elif plan:
                    aim, steps = plan[0], 22
                elif turns[2] >= 2 and tp.ball(s, 8)["on"]:
                    aim, steps = tp.ball(s, 8)["screen"], 22
                else:
                    aim, steps = tp.nearest_ball(s)["screen"], 14
                # a person whose pull did not take (a busy machine drops a frame) pulls again
                for attempt in range(3):
                    tp.shoot(g, s, aim, steps)
                    try:
                        self.watch("the player's shot to run", lambda s: tp.match_of(s).get("ballsMoving")
                                   or tp.match_of(s).get("result") is not None, 10)
                        break
                    except WindowTestError:
                        if attempt == 2:
                            g.screenshot().save(f"{ARGS.artifacts}/no-shot.png")
                            raise
                        time.sleep(1.3)
                        s = g.state()
                shots += 1
        else:
            self.fail(f"the match did not end within {ARGS.minutes} minutes ({turns} turns)")

        self.assertGreater(turns[2], 0, "the computer never had a turn")
        s = g.wait_for("the result banner", lambda s: "YouWonMessage" in s["pieces"], 10)
        time.sleep(0.6)  # the banner grows in
        s = g.state()
        banner = s["pieces"]["YouWonMessage"]
        m = tp.match_of(s)
        expected = "win" if m["result"] == 1 else "lose"
        self.assertIn(expected, banner["picture"])
        self.assertTrue(tp.banner_has_words(g.screenshot(), banner["rect"]),
                        "the result banner shows no words")
        g.wait_for("the winner scene", lambda s: s["scene"] == "Winner", 15)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--pool", required=True)
    parser.add_argument("--pictures", required=True, help="the built textures folder")
    parser.add_argument("--artifacts", default=".")
    parser.add_argument("--minutes", type=float, default=8)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
