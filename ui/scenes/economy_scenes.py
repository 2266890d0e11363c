"""The menu's economy screens, for make_scenes.py: the cue shop lobby and its
information popup, the lucky wheel lobby, the daily reward, reward, chest,
gift-video and rating popups, and the templates of the ad video panel, the
store's purchase panel and a quick-chat pack. Every function takes the
scene kit (make_scenes itself) as `k`, so the helpers live in one place."""
import math

RANK_SPRITES = ["textures/rank_%s.png" % r for r in "CBAS"]
CUE_SPRITES = ["textures/cue_%d.png" % i for i in range(9)]
COLLECTION_ICONS = ["textures/cue_%d.png" % i for i in (5, 6, 7, 8)]
CHEST_KINDS = ["rare", "epic", "legendary"]
GREEN = "#7dffb0"
RED_DOT = "textures/red_dot.png"

STATS = [("Force", "FORCE"), ("Aim", "AIM"), ("Time", "TIME"), ("Bonus", "BONUS")]


def red_dot(k, name="RedDot", pos=(-18, -18), size=44, active=True):
    return k.obj(name, [k.rect((1, 1), None, (0.5, 0.5), pos, (size, size)), k.image("red_dot")], active=active)


def stars(k, x, y, size=44, step=50):
    return k.obj("Stars", [k.rect(pos=(x, y), size=(step * 5, size))],
                 [k.obj("Star%d" % i, [k.rect((0, 0.5), None, (0.5, 0.5), (size / 2 + step * i, 0), (size, size)),
                                       k.image("star_empty", aspect=True)]) for i in range(5)])


def stat_columns(k, x0, step, y, label_size=24, value_size=44, previews=False):
    cols = []
    for i, (name, label) in enumerate(STATS):
        kids = [k.obj("Label", [k.rect(pos=(0, 42), size=(step - 6, 32)), k.text(label, label_size, k.SOFT, 4, True, False)]),
                k.obj("Value", [k.rect(pos=(0, 0), size=(step - 6, 56)), k.text("0", value_size, k.WHITE, 4, True, False)])]
        if previews:
            kids.append(k.obj("Next", [k.rect(pos=(0, -42), size=(step - 6, 34)), k.text("+0", 28, GREEN, 4, True, False)]))
        cols.append(k.obj(name, [k.rect(pos=(x0 + step * i, y), size=(step, 140))], kids))
    return k.obj("Stats", [k.rect(size=(10, 10))], cols)


def card_fields(path, stats="Stats", stars_at="Stars"):
    """The CueCard's references below `path`."""
    return {"type": "CueCard", "_nameText": path + "/Name", "_rankImage": path + "/Rank",
            "_stars": [path + "/%s/Star%d" % (stars_at, i) for i in range(5)],
            "_forceText": path + "/%s/Force/Value" % stats, "_aimText": path + "/%s/Aim/Value" % stats,
            "_timeText": path + "/%s/Time/Value" % stats, "_bonusText": path + "/%s/Bonus/Value" % stats,
            "_cueImage": path + "/Cue", "_effect": path + "/Glow",
            "_rankSprites": RANK_SPRITES, "_cueSprites": CUE_SPRITES}


def label_button(k, name, pos, size, label, kind="primary", label_size=38, calls=None, icon=None, amin=(0.5, 0.5)):
    """A pill button whose label another component may rewrite."""
    return k.button(name, pos, size, label, calls or [], kind=kind, amin=amin, label_size=label_size, icon=icon)


def cue_row(k, root, index):
    """One shop item: a wide card with the cue, its stats and its buttons."""
    name = "Cue%d" % index
    p = root + "/" + name
    collection = index >= 5
    kids = [
        k.obj("Board", [k.stretch(), k.image("ui_panel", ray=True, sliced=True), {"type": "Button", "transition": 0}]),
        k.obj("Glow", [k.rect(pos=(-330, -40), size=(700, 240)), k.image("glow_burst", color="#ffffff00")], active=False),
        k.obj("Rank", [k.rect(pos=(-730, 55), size=(90, 90)), k.image("rank_C", aspect=True)]),
        k.obj("Name", [k.rect((0.5, 0.5), None, (0, 0.5), (-665, 75), (480, 60)), k.text("", 46, k.WHITE, 3, True, False)]),
        stars(k, -540, 22),
        k.obj("Cue", [k.rect(pos=(-330, -68), size=(900, 44)), k.image("cue_%d" % index, ray=True, aspect=True),
                      {"type": "Button", "transition": 0}]),
        stat_columns(k, 70, 124, 0 if not collection else 10, previews=collection),
    ]
    if collection:
        kids += [
            k.obj("Pieces", [k.rect(pos=(640, 88), size=(240, 44))], [
                k.obj("Back", [k.stretch(), k.image("ui_panel", sliced=True, color="#0b1030")]),
                k.obj("Fill", [k.stretch(4), {"type": "Image", "sprite": "textures/ui_button_primary.png",
                                              "imageType": 3, "fillMethod": 0, "fillOrigin": 0, "fillAmount": 0.5,
                                              "color": "#ffffff", "raycastTarget": False}]),
                k.obj("Count", [k.stretch(), k.text("0/0", 30, k.WHITE, 4, True, False, outline=2)])]),
            label_button(k, "Upgrade", (640, 5), (240, 86), "UNLOCK", label_size=34),
            label_button(k, "Use", (640, -82), (240, 76), "USE", kind="secondary", label_size=32)]
        comp = {"type": "CollectionCueInShopController", "IndexCue": index, "_card": p,
                "_boardCueButton": p + "/Board", "_cueButton": p + "/Cue", "_PopupSpecific": "Popups/CueInfoPopup",
                "_pieceQuatityText": p + "/Pieces/Count", "_pieceBar": p + "/Pieces/Fill",
                "_upgradeButton": p + "/Upgrade", "_useButton": p + "/Use",
                "_childTextUpgrade": p + "/Upgrade/Label", "_childTextUse": p + "/Use/Label",
                "_forceUpgrade": p + "/Stats/Force/Next", "_aimUpgrade": p + "/Stats/Aim/Next",
                "_timeUpgrade": p + "/Stats/Time/Next", "_bonusUpgrade": p + "/Stats/Bonus/Next"}
    else:
        kids += [
            k.obj("Price", [k.rect(pos=(640, 52), size=(240, 60))], [
                k.obj("Coin", [k.rect((0, 0.5), None, (0.5, 0.5), (30, 0), (52, 52)), k.image("coin", aspect=True)]),
                k.obj("Amount", [k.rect((0, 0), (1, 1), (0, 0.5), (64, 0), (-64, 0)), k.text("0", 42, k.GOLD, 3, True, False)])]),
            label_button(k, "Buy", (640, -45), (240, 96), "BUY", label_size=38)]
        comp = {"type": "CueInShopController", "IndexCue": index, "_card": p,
                "_boardCueButton": p + "/Board", "_cueButton": p + "/Cue", "_PopupSpecific": "Popups/CueInfoPopup",
                "_goldPriceObject": p + "/Price", "_priceText": p + "/Price/Amount",
                "_buyButtonImage": p + "/Buy", "_textInBuyButton": p + "/Buy/Label", "_buyButton": p + "/Buy"}
    return k.obj(name, [k.rect(size=(1600, 260)), card_fields(p), comp], kids)


def cue_list(k, body, name, cues, height):
    """A tab of cue rows in a scrolling view (the rows move between tabs)."""
    m = body + "/" + name
    view = m + "/View"
    return k.obj(name, [k.stretch()], [
        k.obj("View", [k.stretch(), k.image(color="#00000022", ray=True), {"type": "RectMask2D"},
                       {"type": "ScrollRect", "content": view + "/Content", "horizontal": False, "movementType": 2}], [
            k.obj("Content", [k.rect(size=(1600, height))], [cue_row(k, view + "/Content", i) for i in cues])])])


def coin_packs(k, body):
    amounts = ["1 000", "5 000", "10 000", "50 000", "100 000"]
    cards = []
    for n in range(1, 6):
        p = body + "/Coins/Pack%d" % n
        kids = [k.obj("Picture", [k.rect(pos=(0, 90), size=(250, 250)), k.image("coin_pack_%d" % n, aspect=True)]),
                k.obj("Amount", [k.rect(pos=(0, -70), size=(300, 60)), k.text(amounts[n - 1], 52, k.GOLD, 4, True, False, outline=2)]),
                k.obj("Gold", [k.rect(pos=(0, -118), size=(300, 36)), k.text("GOLD", 28, k.SOFT, 4, True, False)]),
                k.button("Buy", (0, 70), (250, 92), "$0.99", [k.call(p, "BuyItemControl", "buyItem")], amin=(0.5, 0),
                         label_size=38)]
        if n == 5:
            kids.append(k.obj("Best", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -10), (230, 50)),
                                       k.image("ui_button_danger")],
                              [k.obj("Label", [k.stretch(), k.text("BEST VALUE", 26, k.WHITE, 4, True, False, outline=2)])]))
        cards.append(k.obj("Pack%d" % n, [k.rect(pos=(-680 + 340 * (n - 1), 0), size=(310, 560)),
                                           k.image("ui_panel", sliced=True),
                                           {"type": "BuyItemControl", "index": n, "priceText": p + "/Buy/Label"}], kids))
    return k.obj("Coins", [k.stretch()], cards)


def chat_list(k, body):
    c = body + "/Chat"
    return k.obj("Chat", [k.stretch()], [
        k.obj("Packs", [k.rect(size=(1640, 760)),
                        {"type": "GridLayoutGroup", "cellSize": [392, 360], "spacing": [24, 24], "constraintCount": 4,
                         "childAlignment": 4},
                        {"type": "ChatShopList", "parent": c + "/Packs"}])])


def shop_panel(k, L):
    S = L + "/ShopPanel"
    B = S + "/Body"
    tabs = []
    for i, label in enumerate(["CUES", "COLLECTION", "MY CUES", "COINS", "CHAT"]):
        tabs.append(k.obj(label.title().replace(" ", "") + "Tab",
                          [k.rect(pos=(-560 + 280 * i, 0), size=(264, 84)), k.image("ui_button_secondary", ray=True),
                           {"type": "Button", "onClick": [k.call(S, "ShopController", "OnButtonClick", i)]}],
                          [k.obj("Label", [k.stretch(), k.text(label, 34, k.WHITE, 4, True, False, outline=2)])]))
    T = S + "/Tabs/"
    body = k.obj("Body", [k.rect(pos=(0, -150), size=(1700, 800))], [
        cue_list(k, B, "Normal", range(5), 5 * 285),
        cue_list(k, B, "Collection", range(5, 9), 4 * 285),
        k.obj("MyCue", [k.stretch()], [
            k.obj("View", [k.stretch(), k.image(color="#00000022", ray=True), {"type": "RectMask2D"},
                           {"type": "ScrollRect", "content": B + "/MyCue/View/Content", "horizontal": False,
                            "movementType": 2}], [k.obj("Content", [k.rect(size=(1600, 285))])])]),
        coin_packs(k, B), chat_list(k, B),
        # the shop's rising label, moved under the balance it belongs to
        k.obj("ShopEffect", [k.rect(size=(300, 60)), k.text("", 44, k.GOLD, 4, True, False, outline=2)], active=False)],
        scale=[0.8, 0.8, 1])
    comp = {"type": "ShopController",
            "_normalButton": T + "CuesTab", "_collectionButton": T + "CollectionTab", "_myCueButton": T + "MyCuesTab",
            "_coinsButton": T + "CoinsTab", "_chatButton": T + "ChatTab",
            "_normalManager": B + "/Normal", "_collectionManager": B + "/Collection", "_myCueManager": B + "/MyCue",
            "_coinsManager": B + "/Coins", "_chatManager": B + "/Chat",
            "_contentOfNormal": B + "/Normal/View/Content", "_contentOfCollection": B + "/Collection/View/Content",
            "_contentOfMyCue": B + "/MyCue/View/Content",
            "_goldHaveShop": "Canvas/TopBar/GoldPill/Gold", "_gemHaveShop": "Canvas/TopBar/GemPill/Gems",
            "_textEffect": B + "/ShopEffect",
            "ButtonSprite": ["textures/ui_button_secondary.png", "textures/ui_button_primary.png"]}
    return k.obj("ShopPanel", [k.stretch(), comp], [
        k.icon_button("Back", "ui_button_back", (80, -230), (96, 102), [k.call(L, "MainMenuManager", "ChangeLobby", 0)],
                      amin=(0, 1)),
        k.obj("Title", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -230), (1200, 100)),
                        k.text("CUE SHOP", 72, k.GOLD, 4, True, False, outline=3)]),
        k.obj("Tabs", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -330), (1460, 90))], tabs),
        body])


def wheel_panel(k, L):
    W = L + "/WheelPanel"
    G = W + "/Wheel"
    R = 300  # the segments' reach (the picture's inner ring at 680 units)
    fragments = []
    for i in range(12):
        centre = 150 - 30 * i
        pts = [[0, 0]] + [[round(R * math.cos(math.radians(centre + a)), 3), round(R * math.sin(math.radians(centre + a)), 3)]
                          for a in (-15, -7.5, 0, 7.5, 15)]
        fragments.append({"name": "Fragment%d" % (i + 1), "tag": "Fragment%d" % (i + 1),
                          "components": [k.rect(size=(10, 10)), {"type": "PolygonCollider2D", "points": pts}]})
    lamps = []
    for i in range(24):
        a = math.radians(90 - 15 * i)
        lamps.append(k.obj("Lamp%d" % i, [k.rect(pos=(round(372 * math.cos(a), 1), round(372 * math.sin(a), 1)), size=(44, 44)),
                                          k.image("wheel_lamp_off")]))
    S = W + "/Side"
    spin = S + "/Spin"
    face = lambda name, kids, active=True: k.obj(name, [k.stretch()], kids, active=active)
    side = k.obj("Side", [k.rect(pos=(470, -80), size=(700, 760))], [
        k.obj("Heading", [k.rect(pos=(0, 300), size=(680, 70)), k.text("SPIN AND WIN", 56, k.WHITE, 4, True, False, outline=3)]),
        k.obj("Sub", [k.rect(pos=(0, 240), size=(680, 50)), k.text("Up to 500K gold, gems and cue pieces", 32, k.SOFT, 4)]),
        k.obj("Glow", [k.rect(pos=(0, 100), size=(620, 260)), k.image("glow_burst", color="#ffffffaa")]),
        k.obj("Spin", [k.rect(pos=(0, 100), size=(500, 150)), k.image("ui_button_primary", ray=True),
                       {"type": "Button", "transition": 2, "pressedSprite": "textures/ui_button_primary_pressed.png",
                        "onClick": [k.call(W, "BISpin", "SpinButton")]}], [
            face("Free", [k.obj("Label", [k.stretch(), k.text("FREE SPIN", 56, k.WHITE, 4, True, False, outline=3)])]),
            face("Video", [
                k.obj("Icon", [k.rect((0, 0.5), None, (0.5, 0.5), (80, 4), (96, 96)), k.image("icon_video", aspect=True)]),
                k.obj("Label", [k.rect((0, 0), (1, 1), (0.5, 0.5), (50, 18), (-100, -40)), k.text("WATCH VIDEO", 44, k.WHITE, 4, True, False, outline=2)]),
                k.obj("Left", [k.rect((0, 0), (1, 0), (0.5, 0), (50, 18), (-100, 36)), k.text("2 LEFT TODAY", 26, "#e8fff0", 4, True, False)])],
                 active=False),
            k.obj("Gem", [k.stretch(), k.text("SPIN FOR 10", 50, k.WHITE, 4, True, False, outline=3)], [
                k.obj("Icon", [k.rect((1, 0.5), None, (0.5, 0.5), (-56, 2), (70, 70)), k.image("gem", aspect=True)])],
                  active=False),
            red_dot(k, pos=(-22, -22), size=52)]),
        k.obj("TapToSpin", [k.rect(pos=(0, -10), size=(600, 50)), k.text("Tap to spin!", 36, k.GOLD, 4, True, False),
                            {"type": "Animator", "defaultState": "Pulse", "states": [{"name": "Pulse", "loop": True, "keyframes": [
                                {"property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.6, "value": [1.08, 1.08, 1]},
                                                               {"time": 1.2, "value": [1, 1, 1]}]}]}]}]),
        k.obj("FreeIn", [k.rect(pos=(0, -92), size=(680, 90))], [
            k.obj("Label", [k.rect(pos=(0, 22), size=(680, 40)), k.text("NEXT FREE SPIN IN", 28, k.SOFT, 4, True, False)]),
            k.obj("Time", [k.rect(pos=(0, -22), size=(680, 50)), k.text("00:00:00", 44, k.WHITE, 4, True, False)])],
              active=False),
        k.obj("ChestsLabel", [k.rect(pos=(0, -190), size=(680, 40)), k.text("CHESTS ON THE WHEEL", 28, k.SOFT, 4, True, False)]),
        k.obj("Chests", [k.rect(pos=(0, -290), size=(680, 150))], [
            k.obj(kind.title(), [k.rect(pos=(-220 + 220 * i, 0), size=(190, 150)), k.image(color="#00000000", ray=True),
                                 {"type": "Button", "onClick": [k.call("Popups/ChestInfoPopup", "ChestInfoPopup", "ShowChest", i)]}], [
                k.obj("Picture", [k.rect(pos=(0, 12), size=(170, 136)), k.image("chest_%s_closed" % kind, aspect=True)]),
                k.obj("Info", [k.rect((1, 1), None, (0.5, 0.5), (-16, -14), (50, 50)), k.image("icon_info", aspect=True)]),
                k.obj("Label", [k.rect((0.5, 0), None, (0.5, 0.5), (0, 6), (190, 30)), k.text(kind.upper(), 24, k.WHITE, 4, True, False, outline=2)])])
            for i, kind in enumerate(CHEST_KINDS)]),
        k.obj("WheelEffect", [k.rect(size=(300, 60)), k.text("", 44, k.GOLD, 4, True, False, outline=2)], active=False)])
    wheel = k.obj("Wheel", [k.rect(pos=(-380, -90), size=(800, 800))], [
        k.obj("Lamps", [k.rect(size=(800, 800)),
                        {"type": "BILightBulb", "_lightBulbSprites": ["textures/wheel_lamp_off.png", "textures/wheel_lamp_on.png"],
                         "_lightBulbs": [G + "/Lamps/Lamp%d" % i for i in range(24)]}], lamps),
        k.obj("Face", [k.rect(size=(680, 680)), k.image("wheel_face")], fragments),
        k.obj("Pointer", [k.rect(pos=(0, 330), size=(96, 128)), k.image("wheel_pointer"),
                          {"type": "BoxCollider2D", "size": [4, 24], "offset": [0, -70], "isTrigger": True},
                          {"type": "BIArrowCheck", "_BISpin": W}])])
    comp = {"type": "BISpin", "_tableSpin": G + "/Face", "_arrowSpin": G + "/Pointer", "_lineTrigger": G + "/Pointer",
            "_spinButton": spin, "_tapToSpin": S + "/TapToSpin", "_freeSpinTimeGroup": S + "/FreeIn",
            "_freeSpinCountDownText": S + "/FreeIn/Time", "_lightImage": S + "/Glow",
            "_freeSpinObject": spin + "/Free", "_watchAdsObject": spin + "/Video", "_spendGemObject": spin + "/Gem",
            "_videoSpinsText": spin + "/Video/Left",
            "_goldHave": "Canvas/TopBar/GoldPill/Gold", "_gemHave": "Canvas/TopBar/GemPill/Gems",
            "_textEffect": S + "/WheelEffect", "_redDotImage": spin + "/RedDot",
            "_NoticeDailyRewardPopup": "Popups/RewardPopup", "_NoticePopup": "Popups/NoticePopup",
            "_BILightBulb": G + "/Lamps"}
    return k.obj("WheelPanel", [k.stretch(), comp], [
        k.icon_button("Back", "ui_button_back", (80, -230), (96, 102), [k.call(L, "MainMenuManager", "ChangeLobby", 0)],
                      amin=(0, 1)),
        k.obj("Title", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -230), (1200, 100)),
                        k.text("LUCKY WHEEL", 72, k.GOLD, 4, True, False, outline=3)]),
        wheel, side])


def menu_tiles(k, L, P):
    """The main lobby's economy entries, two on each side of the mode cards (the
    lower right one clear of the promotion button under it)."""
    def tile(name, x, y, icon, label, calls, dot=False, note=None):
        kids = [k.obj("Icon", [k.rect(pos=(0, 44 if note else 34), size=(120, 120)), k.image(icon, aspect=True)]),
                k.obj("Label", [k.rect(pos=(0, -44 if note else -64), size=(236, 40)), k.text(label, 29, k.WHITE, 4, True, False, outline=2)])]
        if note:
            kids.append(k.obj("Note", [k.rect(pos=(0, -82), size=(220, 30)), k.text(note, 22, k.GOLD, 4, True, False)]))
        if dot:
            kids.append(red_dot(k, pos=(-30, -30)))
        return k.obj(name, [k.rect(pos=(x, y), size=(256, 236)), k.image("ui_panel", ray=True, sliced=True),
                            {"type": "Button", "onClick": calls}], kids)
    return [
        tile("ShopTile", -800, 85, "icon_shop", "SHOP", [k.call(L, "MainMenuManager", "ChangeLobby", 2)]),
        tile("WheelTile", -800, -180, "icon_wheel", "LUCKY WHEEL", [k.call(L, "MainMenuManager", "ChangeLobby", 3)], dot=True),
        tile("DailyTile", 800, 85, "icon_gift", "DAILY", [k.call(P + "/DailyRewardPopup", "DailyRewardPopup", "Show", True)],
             dot=True, note="4 prizes a day"),
        tile("VideoTile", 800, -180, "icon_video", "FREE GOLD", [k.call(L, "MainMenuManager", "WatchVideoForGold")],
             note="+2000 for a video")]


def cue_info_popup(k, P):
    C = P + "/CueInfoPopup"
    N = C + "/Panel/NormalInfo"
    Q = C + "/Panel/CollectionInfo"

    def card(path, collection):
        kids = [
            k.obj("Glow", [k.rect(pos=(0, 90), size=(1300, 380)), k.image("glow_burst", color="#ffffff00")], active=False),
            k.obj("Rank", [k.rect(pos=(-560, 250), size=(110, 110)), k.image("rank_C", aspect=True)]),
            k.obj("Name", [k.rect((0.5, 0.5), None, (0, 0.5), (-480, 265), (700, 70)), k.text("", 56, k.WHITE, 3, True, False, outline=2)]),
            stars(k, -355, 195, 52, 60),
            k.obj("Cue", [k.rect(pos=(0, 90), size=(1300, 64)), k.image("cue_0", aspect=True)]),
            stat_columns(k, -390, 260, -60, 28, 56, previews=collection)]
        return kids

    normal = k.obj("NormalInfo", [k.stretch(), card_fields(N), {"type": "InfoNormalCueSpecific", "_card": N,
        "_goldPriceObject": N + "/Price", "_priceText": N + "/Price/Amount", "_buyButtonImage": N + "/Buy",
        "_textInBuyButton": N + "/Buy/Label"}], card(N, False) + [
        k.obj("Price", [k.rect(pos=(-200, -225), size=(300, 70))], [
            k.obj("Coin", [k.rect((0, 0.5), None, (0.5, 0.5), (36, 0), (64, 64)), k.image("coin", aspect=True)]),
            k.obj("Amount", [k.rect((0, 0), (1, 1), (0, 0.5), (80, 0), (-80, 0)), k.text("0", 52, k.GOLD, 3, True, False)])]),
        k.button("Buy", (200, -225), (320, 104), "BUY", [k.call(N, "InfoNormalCueSpecific", "BuyButton")])], active=False)
    collection = k.obj("CollectionInfo", [k.stretch(), card_fields(Q), {"type": "InfoCollectionCueSpecific", "_card": Q,
        "_pieceQuatityText": Q + "/Pieces/Count", "_pieceBar": Q + "/Pieces/Fill",
        "_upgradeButton": Q + "/Upgrade", "_useButton": Q + "/Use",
        "_childTextUpgrade": Q + "/Upgrade/Label", "_childTextUse": Q + "/Use/Label",
        "_forceUpgrade": Q + "/Stats/Force/Next", "_aimUpgrade": Q + "/Stats/Aim/Next",
        "_timeUpgrade": Q + "/Stats/Time/Next", "_bonusUpgrade": Q + "/Stats/Bonus/Next"}], card(Q, True) + [
        k.obj("Pieces", [k.rect(pos=(-330, -240), size=(360, 60))], [
            k.obj("Back", [k.stretch(), k.image("ui_panel", sliced=True, color="#0b1030")]),
            k.obj("Fill", [k.stretch(5), {"type": "Image", "sprite": "textures/ui_button_primary.png", "imageType": 3,
                                          "fillMethod": 0, "fillOrigin": 0, "fillAmount": 0.5, "raycastTarget": False}]),
            k.obj("Count", [k.stretch(), k.text("0/0", 38, k.WHITE, 4, True, False, outline=2)])]),
        k.button("Upgrade", (80, -240), (300, 100), "UNLOCK", [k.call(Q, "InfoCollectionCueSpecific", "Upgrade")], label_size=40),
        k.button("Use", (420, -240), (260, 100), "USE", [k.call(Q, "InfoCollectionCueSpecific", "UseButton")], kind="secondary",
                 label_size=40)], active=False)
    return k.popup("CueInfoPopup", {"type": "ShopPopupInfoCueSpecific", "_InfoNormalCueSpecific": N,
                                   "_InfoCollectionCueSpecific": Q}, (1500, 860), "CUE", [normal, collection], close_path=C)


def reward_popup(k, P):
    R = P + "/RewardPopup"
    X = R + "/Panel"
    return k.popup("RewardPopup", {"type": "NoticeDailyRewardPopup", "TextShowing": X + "/Message", "_titlePopup": X + "/Title",
        "_currManager": X + "/Curr", "_chestManager": X + "/Chest", "_lightRectTransform": X + "/Chest/Glow/Light",
        "_chestImage": X + "/Chest/Picture", "_cueIconImage": X + "/Chest/Piece/Cue", "_rankIconImage": X + "/Chest/Piece/Rank",
        "_currObject": X + "/Curr/Currency", "_pieceObject": X + "/Curr/Piece", "_currencyImage": X + "/Curr/Currency/Icon",
        "_quantityCurrency": X + "/Curr/Currency/Amount", "_quantityPiece": X + "/Curr/Piece/Amount",
        "_cueIconImageInCurr": X + "/Curr/Piece/Cue", "_rankIconImageInCurr": X + "/Curr/Piece/Rank",
        "_chestOnSprites": ["textures/chest_%s_open.png" % c for c in CHEST_KINDS],
        "_cueIconSprites": COLLECTION_ICONS, "_rankIconSprites": RANK_SPRITES}, (1000, 720), "CONGRATULATIONS", [
        k.obj("Message", [k.rect(pos=(0, 30), size=(820, 260)), k.text("", 42, k.WHITE, 4)], active=False),
        k.obj("Curr", [k.rect(pos=(0, 40), size=(900, 400))], [
            k.obj("Currency", [k.stretch()], [
                k.obj("Light", [k.rect(pos=(0, 50), size=(420, 420)), k.image("glow_burst")]),
                k.obj("Icon", [k.rect(pos=(0, 60), size=(110, 110)), k.image("coin", aspect=True)]),
                k.obj("Amount", [k.rect(pos=(0, -130), size=(700, 90)), k.text("+0", 80, k.GOLD, 4, True, False, outline=3)])]),
            k.obj("Piece", [k.stretch()], [
                k.obj("Light", [k.rect(pos=(0, 40), size=(520, 360)), k.image("glow_burst")]),
                k.obj("Rank", [k.rect(pos=(-300, 40), size=(120, 120)), k.image("rank_S", aspect=True)]),
                k.obj("Cue", [k.rect(pos=(60, 40), size=(540, 40)), k.image("cue_8", aspect=True)]),
                k.obj("Amount", [k.rect(pos=(0, -130), size=(700, 90)), k.text("+1", 72, k.GOLD, 4, True, False, outline=3)]),
                k.obj("Label", [k.rect(pos=(0, -70), size=(700, 40)), k.text("CUE PIECE", 30, k.SOFT, 4, True, False)])],
                  active=False)]),
        k.obj("Chest", [k.rect(pos=(0, 40), size=(900, 400))], [
            # the glow's place (set per chest) counts from the chest's middle, so it stays behind the chest
            k.obj("Glow", [k.rect(pos=(-170, 30), size=(0, 0))], [
                k.obj("Light", [k.rect(pos=(0, 10), size=(440, 440)), k.image("glow_burst")])]),
            k.obj("Picture", [k.rect(pos=(-170, 40), size=(320, 256)), k.image("chest_rare_open", aspect=True)]),
            k.obj("Piece", [k.rect(pos=(220, 40), size=(400, 220))], [
                k.obj("Rank", [k.rect(pos=(-100, 36), size=(110, 110)), k.image("rank_C", aspect=True)]),
                k.obj("Amount", [k.rect(pos=(70, 36), size=(200, 80)), k.text("+1", 64, k.GOLD, 4, True, False, outline=3)]),
                k.obj("Cue", [k.rect(pos=(0, -60), size=(380, 34)), k.image("cue_5", aspect=True)])]),
            k.obj("Label", [k.rect(pos=(0, -150), size=(800, 44)), k.text("A CUE PIECE FROM THE CHEST", 32, k.SOFT, 4, True, False)])],
              active=False),
        k.button("Ok", (0, 70), (320, 104), "OK", [k.call(R, "NoticeDailyRewardPopup", "Hide")], amin=(0.5, 0))])


def daily_popup(k, P):
    D = P + "/DailyRewardPopup"
    X = D + "/Panel"
    prizes = [("coin", "2000", "GOLD", 0), ("gem", "3", "GEMS", 0), ("chest_rare_closed", "RARE", "CHEST", 1),
              ("chest_epic_closed", "EPIC", "CHEST", 1)]
    cards, dots = [], []
    for i, (icon, amount, what, chest) in enumerate(prizes):
        x = -510 + 340 * i
        kids = [k.obj("Day", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -34), (280, 40)), k.text("PRIZE %d" % (i + 1), 28, k.SOFT, 4, True, False)]),
                k.obj("Icon", [k.rect(pos=(0, 30), size=(200 if chest else 130, 160 if chest else 130)), k.image(icon, aspect=True)]),
                k.obj("Amount", [k.rect(pos=(0, -86), size=(280, 54)), k.text(amount, 48, k.GOLD if i == 0 else k.CYAN if i == 1 else k.WHITE, 4, True, False, outline=2)]),
                k.obj("What", [k.rect(pos=(0, -128), size=(280, 32)), k.text(what, 26, k.SOFT, 4, True, False)]),
                k.obj("Collected", [k.stretch(), k.image("ui_panel", sliced=True, color="#03061cb0")], [
                    k.obj("Tick", [k.rect(pos=(0, 20), size=(140, 140)), k.image("icon_check", aspect=True)])], active=False)]
        comps = [k.rect(pos=(x, 60), size=(300, 340)), k.image("ui_panel", ray=chest == 1, sliced=True)]
        if chest:
            kids.append(k.obj("Info", [k.rect((1, 1), None, (0.5, 0.5), (-30, -30), (50, 50)), k.image("icon_info", aspect=True)]))
            comps.append({"type": "Button", "onClick": [k.call(P + "/ChestInfoPopup", "ChestInfoPopup", "ShowChest", i - 2)]})
        cards.append(k.obj("Prize%d" % i, comps, kids))
        dots.append(k.obj("Dot%d" % i, [k.rect(pos=(x, -150), size=(34, 34)), k.image("red_dot", color="#59617f")]))
    return k.popup("DailyRewardPopup", {"type": "DailyRewardPopup",
        "_listReward": [X + "/Prize%d" % i for i in range(4)], "_listDotLightImages": [X + "/Dot%d" % i for i in range(4)],
        "_collectedMarks": [X + "/Prize%d/Collected" % i for i in range(4)],
        "_freeInCountDown": X + "/Countdown/Time", "_watchAdsButton": X + "/Watch",
        "_goldHave": "Canvas/TopBar/GoldPill/Gold", "_gemHave": "Canvas/TopBar/GemPill/Gems",
        "_textEffect": X + "/DailyEffect", "_redDotImage": "Canvas/Lobby/MainPanel/DailyTile/RedDot",
        "_NoticeDailyRewardPopup": P + "/RewardPopup"}, (1500, 780), "DAILY REWARD", [
        k.obj("Sub", [k.rect(pos=(0, 268), size=(1300, 44)), k.text("Watch a short video for each prize: four prizes every day", 32, k.SOFT, 4)]),
        *cards, *dots,
        k.button("Watch", (-510, 62), (300, 100), "WATCH", [k.call(D, "DailyRewardPopup", "OnPressWatchAds")], amin=(0.5, 0),
                 label_size=38, icon="icon_video"),
        k.obj("Countdown", [k.rect((1, 0), None, (1, 0.5), (-60, 112), (420, 70))], [
            k.obj("Label", [k.rect(pos=(0, 18), size=(420, 30)), k.text("NEW PRIZES IN", 24, k.SOFT, 5, True, False)]),
            k.obj("Time", [k.rect(pos=(0, -16), size=(420, 40)), k.text("00:00:00", 36, k.WHITE, 5, True, False)])]),
        k.obj("DailyEffect", [k.rect(size=(300, 60)), k.text("", 44, k.GOLD, 4, True, False, outline=2)], active=False)],
        close_path=D)


def chest_popup(k, P):
    C = P + "/ChestInfoPopup"
    X = C + "/Panel"

    def row(n, y):
        return k.obj("Row%d" % n, [k.rect(pos=(170, y), size=(560, 110)), k.image("ui_panel", sliced=True, color="#ffffffcc")], [
            k.obj("Rank", [k.rect((0, 0.5), None, (0.5, 0.5), (60, 0), (84, 84)), k.image("rank_C", aspect=True)]),
            k.obj("Cue", [k.rect((0, 0.5), None, (0, 0.5), (116, 0), (300, 26)), k.image("cue_5", aspect=True)]),
            k.obj("Percent", [k.rect((1, 0.5), None, (1, 0.5), (-24, 0), (120, 70)), k.text("70%", 44, k.GOLD, 5, True, False)])])
    return k.popup("ChestInfoPopup", {"type": "ChestInfoPopup", "_titleNameChest": X + "/Title",
        "_percent1": X + "/Row1/Percent", "_percent2": X + "/Row2/Percent",
        "_cueIconImage1": X + "/Row1/Cue", "_cueIconImage2": X + "/Row2/Cue",
        "_rankIconImage1": X + "/Row1/Rank", "_rankIconImage2": X + "/Row2/Rank", "_chestImage": X + "/Picture",
        "_chestOffSprites": ["textures/chest_%s_closed.png" % c for c in CHEST_KINDS],
        "_cueIconSprites": COLLECTION_ICONS, "_rankIconSprites": RANK_SPRITES}, (1100, 640), "RARE CHEST", [
        k.obj("Light", [k.rect(pos=(-300, 10), size=(420, 420)), k.image("glow_burst", color="#ffffff99")]),
        k.obj("Picture", [k.rect(pos=(-300, 20), size=(320, 256)), k.image("chest_rare_closed", aspect=True)]),
        k.obj("Sub", [k.rect(pos=(170, 160), size=(560, 44)), k.text("One cue piece from each chest:", 30, k.SOFT, 4)]),
        row(1, 60), row(2, -70)], close_path=C)


def rating_popup(k, P):
    R = P + "/RatingPopup"
    return k.popup("RatingPopup", {"type": "RatingPopup"}, (1000, 620), "ENJOYING THE GAME?", [
        k.obj("Stars", [k.rect(pos=(0, 110), size=(600, 100))],
              [k.obj("Star%d" % i, [k.rect(pos=(-240 + 120 * i, 0), size=(96, 96)), k.image("star_gold", aspect=True)]) for i in range(5)]),
        k.obj("Message", [k.rect(pos=(0, -10), size=(820, 120)), k.text("A rating in the store helps other players find us. "
                                                                        "It only takes a moment!", 38, k.WHITE, 4)]),
        k.button("Later", (-200, 70), (320, 104), "LATER", [k.call(R, "RatingPopup", "OnButtonPress", 1)], kind="secondary",
                 amin=(0.5, 0)),
        k.button("Rate", (200, 70), (320, 104), "RATE NOW", [k.call(R, "RatingPopup", "OnButtonPress", 0)], amin=(0.5, 0))])


def service_objects(k):
    """The ads and store controllers with their local services: the first scene's pair stays for the run."""
    return [k.obj("AdsController", [{"type": "LocalAds"}, {"type": "AdsController"}]),
            k.obj("IAPController", [{"type": "LocalStore"}, {"type": "IAPController"}])]


def ad_panel_template(k):
    R = "AdVideoCanvas"
    V = R + "/AdVideoPopup"
    X = V + "/Panel"
    popup = k.obj("AdVideoPopup", [k.stretch(), {"type": "AdVideoPanel", "_title": X + "/Title", "_message": X + "/Message",
        "_countdown": X + "/Countdown", "_progress": X + "/Progress/Fill", "_closeButton": X + "/Close",
        "_doneButton": X + "/Done", "_picture": X + "/Screen/Picture",
        "_pictures": ["textures/table_card_%d.png" % i for i in range(4)]}, k.popup_states()], [
        k.obj("Dim", [k.stretch(), k.image(color="#000000e6", ray=True)]),
        k.obj("Panel", [k.rect(size=(1440, 900)), k.image("ui_popup_frame", ray=True, sliced=True)], [
            k.obj("Title", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -52), (1100, 80)), k.text("SPONSORED VIDEO", 48, k.GOLD, 4, True, False, outline=2)]),
            k.obj("Screen", [k.rect(pos=(0, 40), size=(1200, 560)), k.image(color="#05081c")], [
                k.obj("Picture", [k.rect(pos=(0, 30), size=(820, 508)), k.image("table_card_0", aspect=True)]),
                k.obj("Caption", [k.rect((0.5, 0), None, (0.5, 0.5), (0, 40), (1100, 56)), k.text("BAIZE & BRASS", 44, k.WHITE, 4, True, False, outline=3)])]),
            k.obj("Progress", [k.rect(pos=(0, -272), size=(1200, 24)), k.image("ui_panel", sliced=True, color="#0b1030")], [
                k.obj("Fill", [k.stretch(3), {"type": "Image", "sprite": "textures/ui_button_gold.png", "imageType": 3,
                                              "fillMethod": 0, "fillOrigin": 0, "fillAmount": 0, "raycastTarget": False}])]),
            k.obj("Message", [k.rect(pos=(-150, -330), size=(900, 50)), k.text("Watch to the end for your reward", 34, k.SOFT, 3)]),
            k.obj("Countdown", [k.rect(pos=(430, -330), size=(340, 50)), k.text("Reward in 15 s", 34, k.WHITE, 5, True, False)]),
            k.button("Done", (460, 40), (300, 96), "CLOSE", [k.call(V, "AdVideoPanel", "Close")], amin=(0.5, 0), label_size=38),
            k.icon_button("Close", "ui_button_close", (-20, -20), (88, 94), [k.call(V, "AdVideoPanel", "Close")], amin=(1, 1))])])
    return {"comment": "The game's own video: shown by the local ads service over every scene. Written by ui/scenes/make_scenes.py.",
            "objects": [k.obj(R, [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 40}], [popup])]}


def purchase_template(k):
    R = "PurchaseCanvas"
    V = R + "/PurchasePopup"
    X = V + "/Panel"
    popup = k.obj("PurchasePopup", [k.stretch(), {"type": "PurchaseConfirmPopup", "_title": X + "/Title",
        "_product": X + "/Product", "_price": X + "/Price", "_message": X + "/Message", "_buyButton": X + "/Buy",
        "_cancelButton": X + "/Cancel", "_okButton": X + "/Ok"}, k.popup_states()], [
        k.obj("Dim", [k.stretch(), k.image(color="#02041acc", ray=True)]),
        k.obj("Panel", [k.rect(size=(980, 620)), k.image("ui_popup_frame", ray=True, sliced=True)], [
            k.obj("Title", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -52), (820, 80)), k.text("CONFIRM PURCHASE", 48, k.GOLD, 4, True, False, outline=2)]),
            k.obj("Store", [k.rect(pos=(0, 170), size=(820, 40)), k.text("Baize & Brass store", 28, k.SOFT, 4, True, False)]),
            k.obj("Product", [k.rect(pos=(0, 95), size=(820, 70)), k.text("", 54, k.WHITE, 4, True, False, outline=2)]),
            k.obj("Price", [k.rect(pos=(0, 20), size=(820, 70)), k.text("", 54, k.GOLD, 4, True, False)]),
            k.obj("Message", [k.rect(pos=(0, -70), size=(840, 110)), k.text("", 36, k.WHITE, 4)]),
            k.button("Cancel", (-200, 70), (320, 104), "CANCEL", [k.call(V, "PurchaseConfirmPopup", "OnCancel")], kind="secondary",
                     amin=(0.5, 0)),
            k.button("Buy", (200, 70), (320, 104), "BUY", [k.call(V, "PurchaseConfirmPopup", "OnBuy")], amin=(0.5, 0)),
            k.button("Ok", (0, 70), (320, 104), "OK", [k.call(V, "PurchaseConfirmPopup", "OnOk")], amin=(0.5, 0))])])
    return {"comment": "The game's own store: the confirmation panel of a purchase. Written by ui/scenes/make_scenes.py.",
            "objects": [k.obj(R, [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 30}], [popup])]}


def chat_pack_template(k):
    R = "ChatPack"
    bubbles = []
    for j in range(6):
        # inside the card's visible face (its picture keeps a shadow margin)
        x = -85 + 170 * (j % 2)
        y = 70 - 66 * (j // 2)
        bubbles.append(k.obj("Bubble%d" % j, [k.rect(pos=(x, y), size=(162, 60)),
                                              k.image("ui_button_bubble")],
                             [k.obj("Text", [k.stretch(8), k.text("", 19, "#1a2040", 4, True, True)])]))
    return {"comment": "One quick-chat pack of the shop; the shop makes one per pack. Written by ui/scenes/make_scenes.py.",
            "objects": [k.obj(R, [k.rect(size=(392, 360)), k.image("ui_panel", sliced=True),
                                  {"type": "ChatShopController", "priceText": R + "/Price/Amount", "chatName": R + "/Name",
                                   "button": R + "/Buy", "buttonText": R + "/Buy/Label",
                                   "bubbles": [R + "/Bubbles/Bubble%d" % j for j in range(6)]}], [
                k.obj("Name", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -36), (360, 50)), k.text("", 38, k.GOLD, 4, True, False, outline=2)]),
                k.obj("Bubbles", [k.rect(pos=(0, -10), size=(380, 200))], bubbles),
                k.obj("Price", [k.rect((0.5, 0), None, (0.5, 0.5), (-96, 50), (180, 50))], [
                    k.obj("Coin", [k.rect((0, 0.5), None, (0.5, 0.5), (20, 0), (38, 38)), k.image("coin", aspect=True)]),
                    k.obj("Amount", [k.rect((0, 0), (1, 1), (0, 0.5), (44, 0), (-44, 0)), k.text("0", 30, k.GOLD, 3, True, False)])]),
                k.button("Buy", (100, 50), (160, 70), "BUY", [], amin=(0.5, 0), label_size=30)])]}
