"""Friends and a challenge between two real games in real windows, each on an
X server of its own, with a real poolserver: each player adds the other by
id in the friends view, sees the other online, one challenges the other to a
table, the other accepts, and both are sent to the hidden room the two ids
name. Then the server goes away: both games show the connection-lost dialog,
and once it is back they log in again as the same players. Before that the
challenge is played: both tables come up at its stake, one player leaves and
the other wins. Every step is a real pointer or key event; the pictures of the
friends list, the invitation and the dialog are kept for the docs."""

import os
import re
import time
import unittest

from pool_window import Display, Game, WindowTestError, run_tests, centre
from promotion_window_test import Server

ARGS = None


def player_id(game, timeout=40, last=False):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with open(os.path.join(game.data_dir, "pool.log"), errors="replace") as f:
                found = re.findall(r"(?:Got PlayFabID|PlayFabID after try logging again): ([0-9A-F]+)", f.read())
            if found:
                return found[-1] if last else found[0]
        except OSError:
            pass
        time.sleep(0.2)
    raise WindowTestError("the game never logged in:\n" + game.log_tail())


def log_has(game, text):
    try:
        with open(os.path.join(game.data_dir, "pool.log"), errors="replace") as f:
            return text in f.read()
    except OSError:
        return False


def count_in_log(game, text):
    try:
        with open(os.path.join(game.data_dir, "pool.log"), errors="replace") as f:
            return f.read().count(text)
    except OSError:
        return 0


def text_rect(state, path_end):
    for t in state["texts"]:
        if t["path"].endswith(path_end):
            return t["rect"]
    return None


def texts(state):
    return [t["text"] for t in state["texts"]]


class FriendsInTheWindow(unittest.TestCase):
    def setUp(self):
        self.server = Server(ARGS.poolserver)
        self.displays = [Display(1920, 1080), Display(1920, 1080)]
        # seeds of their own: two new players, two names
        self.games = [Game(d, ARGS.pool, extra=["--server", self.server.url, "--seed", str(n + 1)])
                      for n, d in enumerate(self.displays)]

    def tearDown(self):
        for g in self.games:
            g.close()
        for d in self.displays:
            d.close()
        self.server.close()

    def open_friends(self, g):
        s = g.wait_for("the menu's friends button", lambda s: s["scene"] == "Menu" and g.button(s, label="FRIENDS"), 40)
        time.sleep(1.0)  # the menu settles
        g.press_button(g.state(), label="FRIENDS")
        return g.wait_for("the friends view", lambda s: g.button(s, label="ADD FRIEND"), 10)

    def add_friend(self, g, friend_id):
        s = g.state()
        field = text_rect(s, "AddField/Clip/Placeholder")
        self.assertIsNotNone(field, "the add field is on the screen")
        g.click(centre(field))
        time.sleep(0.3)
        g.display.xdotool("type", "--delay", "40", friend_id)
        time.sleep(0.3)
        g.press_button(g.state(), label="ADD FRIEND")

    def test_two_players_befriend_each_other_and_one_challenges_the_other(self):
        a, b = self.games
        ids = [player_id(a), player_id(b)]
        for g, other in ((a, ids[1]), (b, ids[0])):
            self.open_friends(g)
            self.add_friend(g, other)
        # each sees the other online (a green dot and the word)
        for g in (a, b):
            g.wait_for("the friend online", lambda s: "Online" in texts(s) and g.button(s, label="CHALLENGE"), 15)
        time.sleep(0.5)
        shot = a.screenshot()
        shot.save(f"{ARGS.artifacts}/friends-list.png")
        dot = text_rect(a.state(), "Status/Text")
        self.assertIsNotNone(dot)
        r, gr, bl = shot.getpixel((int(dot[0]) - 22, int(dot[1] + dot[3] / 2)))[:3]
        self.assertGreater(gr, r + 40, f"the dot by 'Online' is green, not {(r, gr, bl)}")

        # A challenges B to the first table
        a.press_button(a.state(), label="CHALLENGE")
        s = a.wait_for("the table lobby", lambda s: any(x["path"].endswith("Tables/Table0") for x in s["buttons"]), 10)
        time.sleep(1.5)  # the tables slide in
        a.press_button(a.state(), path="Tables/Table0")

        s = b.wait_for("the invitation", lambda s: b.button(s, label="ACCEPT")
                       and any(t.endswith("invited you to game") for t in texts(s)), 15)
        time.sleep(0.5)
        b.screenshot().save(f"{ARGS.artifacts}/friends-invitation.png")
        self.assertIn("200", texts(s), "the invitation shows its stake")
        self.assertIn("MACAO table", texts(s))
        b.press_button(b.state(), label="ACCEPT")  # where the grown dialog has it

        s = a.wait_for("the acceptance", lambda s: a.button(s, label="ACCEPT")
                       and any(t.endswith("accepted your invitation") for t in texts(s)), 15)
        time.sleep(0.5)  # the dialog grows in
        a.press_button(a.state(), label="ACCEPT")
        room = ids[1] + ids[0]
        deadline = time.time() + 15
        while time.time() < deadline and not (log_has(a, "challenge: room " + room) and log_has(b, "challenge: room " + room)):
            time.sleep(0.2)
        self.assertTrue(log_has(a, "challenge: room " + room), a.log_tail())
        self.assertTrue(log_has(b, "challenge: room " + room), b.log_tail())

        # the challenge plays as an ordinary match at its stake: both tables come up
        for g in (a, b):
            g.wait_for("the challenge's table", lambda s: s["scene"] == "Game", 60)
        # A leaves from the table; B is told and wins
        time.sleep(2.0)
        a.press_button(a.state(), path="Canvas/Leave")
        a.wait_for("the leave question", lambda s: a.button(s, label="LEAVE"), 10)
        time.sleep(0.6)
        a.press_button(a.state(), label="LEAVE")
        b.wait_for("the win over the friend who left", lambda s: s["scene"] == "Winner"
                   or any(t.endswith("disconnected from room") for t in texts(s)), 60)
        a.wait_for("the menu", lambda s: s["scene"] == "Menu", 20)
        # an advertisement on the way out, closed as a person closes it
        a.wait_for("the advertisement", lambda s: a.button(s, path="AdVideoPopup/Panel/Close"), 10)
        time.sleep(0.6)
        a.press_button(a.state(), path="AdVideoPopup/Panel/Close")
        a.wait_for("the advertisement gone", lambda s: not a.button(s, path="AdVideoPopup/Panel/Close"), 10)

        # the server goes: both games say so and go back through the login scene
        self.server.kill()
        for g in (a, b):
            g.wait_for("the connection-lost dialog", lambda s: g.button(s, label="QUIT") and g.button(s, label="OK")
                       and any("connection to the game server was lost" in t for t in texts(s)), 20)
        time.sleep(0.5)
        a.screenshot().save(f"{ARGS.artifacts}/connection-lost.png")
        a.press_button(a.state(), label="OK")
        a.wait_for("the dialog closed", lambda s: not a.button(s, label="QUIT"), 5)

        # the server comes back: both games log in again by themselves, the same players
        token = "the room and chat services' token arrived"
        logins = [count_in_log(g, token) for g in (a, b)]
        self.server.restart()
        for g, before in zip((a, b), logins):
            deadline = time.time() + 90
            while time.time() < deadline and count_in_log(g, token) <= before:
                time.sleep(0.5)
            self.assertGreater(count_in_log(g, token), before, g.log_tail())
        for g, own in zip((a, b), ids):
            self.assertEqual(player_id(g, last=True), own)
            g.wait_for("the menu", lambda s: s["scene"] == "Menu", 30)


def main():
    run_tests(globals(), server=True)


if __name__ == "__main__":
    main()
