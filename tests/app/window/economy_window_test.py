"""The economy screens in the real window, played with the system's mouse as a
person would: a video for free gold, a cue bought in the shop and chosen for
play, the lucky wheel spun and paid, and the next start of the game keeping
the cue in use."""

import argparse
import os
import shutil
import sys
import tempfile
import time
import unittest

from pool_window import Display, Game

ARGS = None


def economy(state):
    return state.get("economy") or {}


def belongings(state):
    e = economy(state)
    return e["gold"], e["gems"], sum(e["pieces"].values())


class EconomyInTheWindow(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.data = tempfile.mkdtemp(prefix="pool-economy-window-")
        self.game = Game(self.display, ARGS.pool, data_dir=self.data)

    def tearDown(self):
        self.game.close()
        self.display.close()
        shutil.rmtree(self.data, ignore_errors=True)

    def save(self, name):
        self.game.screenshot().save(os.path.join(ARGS.artifacts, f"economy-{name}.png"))

    def press(self, what, label=None, path=None, timeout=20, settle=0.4):
        g = self.game
        s = g.wait_for(what, lambda s: g.button(s, label=label, path=path), timeout)
        time.sleep(settle)
        return g.press_button(g.state(), label=label, path=path)

    def menu(self):
        g = self.game
        g.wait_for("the menu", lambda s: s["scene"] == "Menu" and g.button(s, path="MainPanel/ShopTile"), 30)
        time.sleep(0.5)

    def test_a_cue_is_bought_and_chosen_and_the_wheel_pays_its_spin(self):
        g = self.game
        self.menu()
        s = g.state()
        self.assertEqual(economy(s)["gold"], 1000, "a new player's gold")

        # a video in the menu for 2000 gold: it counts down, then CLOSE collects
        self.press("the free-gold video", path="MainPanel/VideoTile")
        s = g.wait_for("the video", lambda s: economy(s).get("video", {}).get("playing"), 10)
        time.sleep(1.0)
        self.save("video")
        s = g.wait_for("the end of the video", lambda s: g.button(s, path="AdVideoPopup/Panel/Done"), 30)
        self.press("CLOSE", path="AdVideoPopup/Panel/Done")
        g.wait_for("the gold", lambda s: economy(s)["gold"] == 3000, 10)
        self.press("the notice's OK", path="NoticePopup/Panel/Ok")

        # the shop: Iron for 2500
        self.press("the shop", path="MainPanel/ShopTile")
        time.sleep(1.3)  # the shop slides in
        self.save("shop")
        self.press("Iron's BUY", path="Normal/View/Content/Cue1/Buy")
        s = g.wait_for("Iron bought", lambda s: "'1'" in economy(s)["ownedCues"], 10)
        self.assertEqual(economy(s)["gold"], 500)
        self.assertEqual(economy(s)["usedCue"], 0, "buying does not choose the cue")
        s = g.wait_for("USE", lambda s: g.button(s, path="Cue1/Buy")["label"] == "USE", 5)
        self.press("Iron's USE", path="Normal/View/Content/Cue1/Buy")
        s = g.wait_for("Iron in use", lambda s: economy(s)["usedCue"] == 1, 5)
        g.wait_for("USING", lambda s: g.button(s, path="Cue1/Buy")["label"] == "USING", 5)
        self.assertEqual(g.button(g.state(), path="Cue0/Buy")["label"], "USE", "Classic gives way")
        time.sleep(0.5)
        self.save("cue-in-use")

        # back to the menu, and the wheel's free spin
        g.key("Escape")
        time.sleep(1.6)
        self.press("the lucky wheel", path="MainPanel/WheelTile")
        time.sleep(1.3)
        before = belongings(g.state())
        self.press("FREE SPIN", path="Side/Spin")
        g.wait_for("the wheel to turn", lambda s: economy(s)["wheel"]["spinning"], 5)
        time.sleep(1.5)
        self.save("wheel-spinning")
        s = g.wait_for("the wheel to stop and pay", lambda s: not economy(s)["wheel"]["spinning"]
                       and g.button(s, path="RewardPopup/Panel/Ok"), 30)
        wheel = economy(s)["wheel"]
        self.assertEqual(wheel["underPointer"], wheel["drawn"], "the pointer rests on the segment the spin drew")
        after = belongings(s)
        self.assertNotEqual(after, before, "the spin paid")
        self.assertTrue(all(a >= b for a, b in zip(after, before)), f"nothing was taken: {before} -> {after}")
        self.assertFalse(economy(s)["freeSpin"])
        time.sleep(0.6)
        self.save("wheel-paid")
        self.press("the reward's OK", path="RewardPopup/Panel/Ok")
        g.wait_for("the video face", lambda s: g.button(s, path="Side/Spin") and
                   economy(s)["wheel"]["face"] == 1, 5)

        # the next start keeps the cue in use and what the wheel paid
        g.close()
        self.game = g = Game(self.display, ARGS.pool, data_dir=self.data)
        self.menu()
        s = g.state()
        self.assertEqual(economy(s)["usedCue"], 1)
        self.assertEqual(belongings(s), after)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--pool", required=True)
    parser.add_argument("--pictures", required=True, help="the built textures folder")
    parser.add_argument("--artifacts", default=".")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
