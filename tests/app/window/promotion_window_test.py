"""The menu's promotion button in the real window, with a real poolserver
hosting the maker's web service: the maker's other games appear in turn,
and pressing the button leaves the player in the menu."""

import os
import subprocess
import tempfile
import time
import unittest

from pool_window import Display, Game, WindowTestError, run_tests

ARGS = None


class Server:
    """A poolserver of its own on a free loopback port."""

    def __init__(self, path):
        self.path = path
        self.dir = tempfile.mkdtemp(prefix="pool-window-server-")
        self.port = self._start("0")
        self.url = "http://127.0.0.1:" + self.port

    def _start(self, port):
        ready = os.path.join(self.dir, "port")
        if os.path.exists(ready):
            os.remove(ready)
        self.proc = subprocess.Popen(
            [self.path, "--db", "sqlite:" + os.path.join(self.dir, "pool.db"), "--listen", "127.0.0.1:" + port,
             "--ready-file", ready, "--outbox", os.path.join(self.dir, "outbox")],
            stdout=open(os.path.join(self.dir, "server.log"), "a"), stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        while not os.path.exists(ready) or not open(ready).read().strip():
            if time.time() > deadline or self.proc.poll() is not None:
                raise WindowTestError("poolserver did not start (see " + self.dir + "/server.log)")
            time.sleep(0.1)
        return open(ready).read().strip()

    def kill(self):
        """Gone at once, as a machine that loses its power."""
        self.proc.kill()
        self.proc.wait(10)

    def restart(self):
        """Up again where it was, with what it had stored."""
        self._start(self.port)

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def colours(picture, rect):
    left, top, w, h = (int(v) for v in rect)
    return picture.crop((left + 4, top + 4, left + w - 4, top + h - 4)).convert("RGB")


class PromotionInTheWindow(unittest.TestCase):
    def setUp(self):
        self.server = Server(ARGS.poolserver)
        self.display = Display(1920, 1080)
        self.game = Game(self.display, ARGS.pool, extra=["--server", self.server.url])

    def tearDown(self):
        self.game.close()
        self.display.close()
        self.server.close()

    def test_the_makers_games_take_turns_and_pressing_leaves_the_menu_as_it_is(self):
        g = self.game
        s = g.wait_for("the promotion button", lambda s: s["scene"] == "Menu" and g.button(s, label="MORE GAMES"), 40)
        rect = g.button(s, label="MORE GAMES")["rect"]
        time.sleep(0.5)
        first = colours(g.screenshot(), rect)
        g.screenshot().save(f"{ARGS.artifacts}/menu-promotion.png")
        # a picture, not a plain panel: many colours
        self.assertGreater(len(first.getcolors(1 << 16) or range(1 << 16)), 300)

        # the next game within one turn of 4.8 s
        deadline = time.time() + 7
        changed = False
        while time.time() < deadline and not changed:
            time.sleep(0.5)
            now = colours(g.screenshot(), g.button(g.state(), label="MORE GAMES")["rect"])
            diff = sum(abs(a - b) for a, b in zip(first.resize((32, 18)).tobytes(), now.resize((32, 18)).tobytes()))
            changed = diff > 32 * 18 * 3 * 20
        self.assertTrue(changed, "the button kept one game for longer than a turn")

        g.press_button(g.state(), label="MORE GAMES")
        time.sleep(1.0)
        s = g.state()
        self.assertEqual(s["scene"], "Menu")
        self.assertIsNotNone(g.button(s, label="PRACTICE"), "the main lobby is still there")


def main():
    run_tests(globals(), server=True)


if __name__ == "__main__":
    main()
