#!/usr/bin/env python3
"""Writes the login, menu and winner scene documents (assets/scenes/
LoginSplash.json, Menu.json, Winner.json) and the exit-match popup template. Run from the repository
root: python3 ui/scenes/make_scenes.py. The documents are committed; edit
this script and run it again rather than editing them by hand."""
import json, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import economy_scenes as eco  # noqa: E402
import friends_scenes as friends  # noqa: E402

GOLD = "#ffd54a"
WHITE = "#ffffff"
SOFT = "#c9d2ff"
CYAN = "#6fe6ff"

def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}

def stretch(inset=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset))

def obj(name, comps, children=None, active=None, scale=None):
    o = {"name": name, "components": comps}
    if children: o["children"] = children
    if active is not None: o["active"] = active
    if scale is not None: o["scale"] = scale
    return o

def image(sprite=None, color=WHITE, ray=False, sliced=False, aspect=False):
    c = {"type": "Image", "color": color, "raycastTarget": ray}
    if sprite: c["sprite"] = "textures/" + sprite + ".png"
    if sliced: c["imageType"] = 1
    if aspect: c["preserveAspect"] = True
    return c

def text(s, size=40, color=WHITE, align=4, bold=False, wrap=True, outline=0):
    c = {"type": "Text", "text": s, "fontSize": size, "color": color, "alignment": align, "bold": bold,
         "raycastTarget": False, "wrap": wrap}
    if outline: c.update({"outlineWidth": outline, "outlineColor": "#00000099"})
    return c

def call(target, comp, method, arg=None):
    c = {"target": target, "component": comp, "method": method}
    if arg is not None: c["argument"] = arg
    return c

def button(name, pos, size, label, calls, kind="primary", amin=(0.5, 0.5), label_size=44, icon=None):
    children = []
    if icon:
        children.append(obj("Icon", [rect((0, 0.5), None, (0.5, 0.5), (size[1] * 0.62, 4), (size[1] * 0.7, size[1] * 0.7)),
                                     image(icon, aspect=True)]))
    lx = size[1] * 0.5 if icon else 0  # the label keeps clear of the icon
    children.append(obj("Label", [rect((0, 0), (1, 1), (0.5, 0.5), (lx, 4), (-lx * 2 if icon else 0, 0)),
                                  text(label, label_size, WHITE, 4, True, False, outline=2)]))
    return obj(name, [rect(amin, None, (0.5, 0.5), pos, size), image("ui_button_" + kind, ray=True),
                      {"type": "Button", "transition": 2, "pressedSprite": "textures/ui_button_%s_pressed.png" % kind,
                       "onClick": calls}], children)

def icon_button(name, sprite, pos, size, calls, amin=(0.5, 0.5), pivot=(0.5, 0.5)):
    return obj(name, [rect(amin, None, pivot, pos, size), image(sprite, ray=True, aspect=True),
                      {"type": "Button", "onClick": calls}])

def popup_states():
    return {"type": "Animator", "states": [
        {"name": "PopupShow", "tweens": [{"tween": "scale", "from": 0.6, "to": 1, "duration": 0.35, "ease": "outBack"}]},
        {"name": "PopupClose", "tweens": [{"tween": "scale", "to": 0, "duration": 0.2, "ease": "inBack"}]}]}

def popup(name, comp, size, title, content, close_path=None, title_name="Title"):
    """A full-screen popup: a dimmed backdrop that takes every touch and a framed panel."""
    panel_children = [obj(title_name, [rect((0.5, 1), None, (0.5, 0.5), (0, -52), (size[0] - 160, 80)),
                                       text(title, 48, GOLD, 4, True, False, outline=2)])] + content
    if close_path:
        panel_children.append(icon_button("Close", "ui_button_close", (-20, -20), (88, 94),
                                          [call(close_path, comp["type"], "Hide")], amin=(1, 1), pivot=(0.5, 0.5)))
    return obj(name, [stretch(), comp, popup_states()], [
        obj("Dim", [stretch(), image(color="#02041acc", ray=True)]),
        obj("Panel", [rect(size=size), image("ui_popup_frame", ray=True, sliced=True)], panel_children)])

def coin_row(name, sprite, pos, text_comp_name, value, size=52, icon=72, color=WHITE, width=320):
    return obj(name, [rect(pos=pos, size=(width, icon))], [
        obj("Icon", [rect((0, 0.5), None, (0, 0.5), (0, 0), (icon, icon)), image(sprite, aspect=True)]),
        obj(text_comp_name, [rect((0, 0), (1, 1), (0, 0.5), (icon + 14, 0), (-(icon + 14), 0)),
                             text(value, size, color, 3, True, False)])])

NAME_LIMIT = 16

def name_field(name, root, pos, size, hint_size, text_size, message_pos, message_size, message_text_size, **events):
    """A name field with the message under it that says what is wrong with the name (NameEntry)."""
    path = root + "/Panel/" + name
    field = {"type": "InputField", "textComponent": path + "/Text", "placeholder": path + "/Placeholder",
             "characterLimit": NAME_LIMIT}
    field.update(events)
    entry = obj(name, [rect(pos=pos, size=size), image(color="#f4f6ff", ray=True), field,
                       {"type": "NameEntry", "_message": path + "Message"}], [
        obj("Placeholder", [stretch(16), text("Enter your name", hint_size, "#8a90a8", 3)]),
        obj("Text", [stretch(16), text("", text_size, "#1a2040", 3, True, False)])])
    message = obj(name + "Message", [rect(pos=message_pos, size=message_size),
                                     text("", message_text_size, "#ff6b6b", 4, True, False)], active=False)
    return entry, message

def notice_popup(path_root, name="NoticePopup", title="NOTICE", message="You don't have enough GOLD"):
    p = path_root + "/" + name
    return popup(name, {"type": "NoticePopup", "TextShowing": p + "/Panel/Message"}, (900, 520), title, [
        obj("Message", [rect(pos=(0, 20), size=(760, 220)), text(message, 42, WHITE, 4)]),
        button("Ok", (0, 70), (320, 104), "OK", [call(p, "NoticePopup", "Hide")], amin=(0.5, 0))])

AUDIO = obj("AudioController", [{"type": "AudioSource", "volume": 0.8},
                                {"type": "AudioController", "_audioEffect": "AudioController", "_clip": ["sounds/click.wav"]}])
CAMERA = {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
          "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#0b0f2a"}]}

ROOMS = [("MACAO", 200, "Table 1"), ("PARIS", 1000, "Table 2"), ("NEW YORK", 5000, "Table 3"), ("CAIRO", 20000, "Table 4")]
STAKES = ["200", "1000", "5000", "20K"]

def all_tables_page(R):
    """The reward page the menu's RULES button opens: the extra reward of every table side by side."""
    label_w, col_w = 280, 215
    left = -570
    xs = [left + label_w + col_w * (i + 0.5) for i in range(4)]
    rows = [("Gold", 130), ("Gems", 60), ("C", -10), ("B", -80), ("A", -150), ("S", -220)]
    kids = [obj("Heading", [rect((0.5, 1), None, (0.5, 0.5), (0, -20), (1100, 50)),
                            text("Extra reward for a win, table by table", 34, SOFT, 4)])]
    for n, (row, y) in enumerate(rows):
        kids.append(obj("Stripe" + row, [rect(pos=(0, y), size=(1140, 64)),
                                         image(color="#ffffff14" if n % 2 == 0 else "#ffffff06")]))
    label = lambda name, y, icon, caption, cue=None: obj(name, [rect(pos=(left + label_w / 2, y), size=(label_w, 64))], [
        obj("Icon", [rect((0, 0.5), None, (0.5, 0.5), (40, 0), (56, 56)), image(icon, aspect=True)]),
        obj("Caption", [rect((0, 0.5), None, (0, 0.5), (80, 10 if cue is not None else 0), (190, 40 if cue is not None else 56)),
                        text(caption, 26 if cue is not None else 32, WHITE, 3, True, False)])] +
        ([obj("Cue", [rect((0, 0.5), None, (0, 0.5), (80, -17), (180, 14)), image("cue_%d" % cue, aspect=True)])]
         if cue is not None else []))
    kids += [label("GoldLabel", 130, "coin", "GOLD"), label("GemsLabel", 60, "gem", "GEMS")]
    for rank, cue, (_, y) in zip("CBAS", (5, 6, 7, 8), rows[2:]):
        kids.append(label("Rank" + rank + "Label", y, "rank_" + rank, rank + " PIECE", cue))
    for i, (room, _, _) in enumerate(ROOMS):
        cells = [obj("Room", [rect(pos=(0, 235), size=(col_w, 44)), text(room, 32, WHITE, 4, True, False, outline=2)]),
                 obj("Stake", [rect(pos=(0, 195), size=(col_w, 36))], [
                     obj("Coin", [rect((0.5, 0.5), None, (0.5, 0.5), (-46, 0), (32, 32)), image("coin", aspect=True)]),
                     obj("Amount", [rect((0.5, 0.5), None, (0, 0.5), (-24, 0), (110, 36)), text(STAKES[i], 30, SOFT, 3, True, False)])])]
        for row, y in rows:
            colour = GOLD if row == "Gold" else CYAN if row == "Gems" else WHITE
            cells.append(obj(row, [rect(pos=(0, y), size=(col_w, 60)), text("", 38, colour, 4, True, False)]))
        kids.append(obj("Table%d" % i, [rect(pos=(xs[i], 0), size=(col_w, 620))], cells))
    return obj("AllTablesPage", [rect(pos=(0, -80), size=(1140, 620))], kids, active=False)

def promote_panel(path):
    """The maker's other games, one after another (ShowOtherGames); the button shows once a picture is on it."""
    return obj("PromotePanel", [rect((1, 0), None, (1, 0), (-28, 30), (288, 162)),
                                {"type": "ShowOtherGames", "btnShowGameOther": path + "/Button"}], [
        obj("Button", [stretch(), image(ray=True, aspect=True),
                       {"type": "Button", "transition": 0,
                        "onClick": [call(path, "ShowOtherGames", "PressIconButtonClick")]}], [
            obj("Caption", [rect((0.5, 1), None, (0.5, 0), (0, 4), (288, 40)),
                            text("MORE GAMES", 28, GOLD, 4, True, False, outline=2)])])])

def matching_screen():
    """The matching screen of a quick match (ControlAvatars): the player's frame on the left, the
    spinning column of pictures on the right, the stakes running into the pot in the middle."""
    M = "MatchingCanvas/Matching"
    S = M + "/Screen"
    tile = 230
    pulse = lambda name: {"name": name, "loop": True, "keyframes": [{"property": "scale", "keys": [
        {"time": 0, "value": [1, 1, 1]}, {"time": 0.6, "value": [1.04, 1.04, 1]}, {"time": 1.2, "value": [1, 1, 1]}]}]}
    def frame(name, x, selector, move_out, kids):
        return obj(name, [rect(pos=(x, 80), size=(320, 420)), {"type": "Animator", "states": [
            pulse(selector),
            {"name": move_out, "tweens": [{"tween": "moveLocal", "to": [x, 150, 0], "duration": 0.5, "ease": "outBack"},
                                          {"tween": "scale", "to": 0.9, "duration": 0.5, "join": True}]}]}],
            [obj("Frame", [rect(pos=(0, 50), size=(290, 290)), image("gold_frame", sliced=True)])] + kids)
    def coins(name, x, state, to, coin, amount):
        return obj(name, [rect(pos=(x, -260), size=(320, 96)), image("ui_panel", sliced=True, color="#0b1030"),
                          {"type": "Animator", "states": [
                              {"name": state, "tweens": [{"tween": "moveLocal", "to": to, "duration": 0.6, "ease": "outCubic"}]}]}], [
            obj(coin, [rect((0, 0.5), None, (0.5, 0.5), (52, 0), (72, 72)), image("coin", aspect=True)]),
            obj(amount, [rect((0, 0), (1, 1), (0, 0.5), (100, 0), (-120, 0)), text("0", 50, GOLD, 4, True, False)])])
    tiles = [obj("Tile%d" % i, [rect(pos=(0, tile * i), size=(tile, tile)), image("avatar_%d" % i, aspect=True)])
             for i in range(9)]
    bubble_states = {"type": "Animator", "states": [
        {"name": "ShowBubble", "tweens": [{"tween": "scale", "from": 0, "to": 1, "duration": 0.25, "ease": "outBack"}]},
        {"name": "HideBubble", "tweens": [{"tween": "scale", "to": 0, "duration": 0.2}]}]}
    screen = obj("Screen", [stretch(), image("menu_background", ray=True)], [
        obj("Title", [rect((0.5, 1), None, (0.5, 0.5), (0, -110), (1400, 100)),
                      text("QUICK MATCH", 76, GOLD, 4, True, False, outline=4)]),
        obj("Notice", [rect((0.5, 1), None, (0.5, 0.5), (0, -200), (1400, 60)),
                       text("Looking for an opponent at your stake...", 40, "#ffff00", 4, True, False, outline=2)]),
        frame("MyFrame", -500, "MySelector", "MySelectorMoveOut", [
            obj("Avatar", [rect(pos=(0, 50), size=(tile, tile)), image("avatar_0", aspect=True)]),
            obj("Name", [rect(pos=(0, -150), size=(420, 64)), text("", 46, WHITE, 4, True, False, outline=2)])]),
        frame("OpponentFrame", 500, "OpponentSelector", "OpponentFrameMoveOut", [
            obj("Column", [rect(pos=(0, 50), size=(tile, tile)), {"type": "RectMask2D"}], [
                obj("Tiles", [rect(pos=(0, 0), size=(tile, tile))], tiles)]),
            obj("Name", [rect(pos=(0, -150), size=(420, 64)), text("", 46, WHITE, 4, True, False, outline=2)])]),
        obj("Vs", [rect(pos=(0, 130), size=(300, 160)), text("VS", 120, WHITE, 4, True, False, outline=4),
                   {"type": "Animator", "states": [{"name": "VsTextAnim", "tweens": [
                       {"tween": "scale", "from": 1.6, "to": 1, "duration": 0.5, "ease": "outBack"}]}]}]),
        coins("MyCoins", -1600, "OppontentCoins", [-500, -260, 0], "Coin", "Amount"),
        coins("OpponentCoins", 1600, "MyCoinsA", [500, -260, 0], "Coin", "Amount"),
        obj("Pot", [rect(pos=(0, -1000), size=(360, 110)), image("ui_panel", sliced=True, color="#3a2a05"),
                    {"type": "Animator", "states": [
                        {"name": "CoinsCenter", "tweens": [{"tween": "moveLocal", "to": [0, -260, 0], "duration": 0.6, "ease": "outCubic"}]}]}], [
            obj("Label", [rect((0.5, 1), None, (0.5, 0), (0, 6), (300, 44)), text("POT", 34, SOFT, 4, True, False)]),
            obj("Coin", [rect((0, 0.5), None, (0.5, 0.5), (56, 0), (80, 80)), image("coin", aspect=True)]),
            obj("Amount", [rect((0, 0), (1, 1), (0, 0.5), (108, 0), (-128, 0)), text("0", 58, GOLD, 4, True, False)])]),
        obj("Bubble", [rect(pos=(500, 360), size=(560, 110)), image("message_bubble", sliced=True), bubble_states], [
            obj("Text", [stretch(16), text("", 32, "#1a2040", 4, True)])], active=False),
        obj("LongWait", [rect((0.5, 0), None, (0.5, 0.5), (0, 260), (1100, 90)), image("ui_panel", sliced=True, color="#101a4acc"),
                         {"type": "Button", "onClick": [call(M, "ControlAvatars", "hideLongTimeMessage")]}], [
            obj("Text", [stretch(12), text("This is taking longer than usual. A player will be with you soon.", 32, WHITE, 4)])],
            active=False),
        obj("CantPlayNow", [rect(pos=(0, -60), size=(1000, 200)), image("ui_popup_frame", sliced=True)], [
            obj("Text", [stretch(30), text("Your opponent can't play now. Looking for another player...", 40, WHITE, 4, True)])],
            active=False),
        button("Cancel", (0, 110), (340, 108), "CANCEL", [call(M, "ControlAvatars", "cancelMatching")], kind="secondary",
               amin=(0.5, 0))], active=False)
    return obj("Matching", [stretch(), {"type": "AudioSource", "clip": "sounds/click.wav", "volume": 0.5},
                   {"type": "AudioSource", "clip": "sounds/rack.wav", "volume": 0.8},
                   {"type": "AudioSource", "clip": "sounds/pocket_drop.wav", "volume": 0.8},
                   {"type": "ControlAvatars", "speed": 60,
                    "sprites": ["textures/avatar_%d.png" % i for i in range(9)],
                    "avatars": [S + "/OpponentFrame/Column/Tiles/Tile%d" % i for i in range(9)],
                    "noAvatarSprite": "textures/avatar_default_male.png",
                    "opponentNameText": S + "/OpponentFrame/Name", "cancelGameButton": S + "/Cancel",
                    "matchPlayersCanvas": S, "AvatarFrameMy": S + "/MyFrame", "AvatarFrameOpponent": S + "/OpponentFrame",
                    "vsText": S + "/Vs", "centerCoins": S + "/Pot", "leftcoins": S + "/MyCoins", "rightCoins": S + "/OpponentCoins",
                    "myCoinImage": S + "/MyCoins/Coin", "oppontentCoinImage": S + "/OpponentCoins/Coin",
                    "myPayoutCoins": S + "/MyCoins/Amount", "oppontentPayoutCoins": S + "/OpponentCoins/Amount",
                    "centerPayoutCoins": S + "/Pot/Amount", "vsTextpos": 130,
                    "cantPlayNowOppo": S + "/CantPlayNow", "longTimeMessage": S + "/LongWait",
                    "messageBubble": S + "/Bubble", "messageBubbleText": S + "/Bubble/Text", "_noticeText": S + "/Notice"},
                   {"type": "SetMyData", "nameText": S + "/MyFrame/Name", "avatarImage": S + "/MyFrame/Avatar",
                    "controlAvatars": M}], [screen])

def menu():
    L = "Canvas/Lobby"
    P = "Popups"
    top = obj("TopBar", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 150)), image(color="#070b2480")], [
        obj("Profile", [rect((0, 0.5), None, (0, 0.5), (30, 0), (620, 130))], [
            obj("AvatarFrame", [rect((0, 0.5), None, (0.5, 0.5), (65, 0), (128, 128)), image("gold_frame", sliced=True)]),
            obj("Avatar", [rect((0, 0.5), None, (0.5, 0.5), (65, 0), (106, 106)), image("avatar_0", ray=True, aspect=True),
                           {"type": "Button", "onClick": [call(P + "/SettingPopup", "SettingPopup", "Show", True)]}]),
            obj("Name", [rect((0, 0.5), None, (0, 0.5), (150, 18), (440, 56)), text("", 42, WHITE, 3, True, False)]),
            button("Rename", (150 + 90, -34), (180, 58), "RENAME", [call("Menu", "InitMenuScript", "showChangeDialog")],
                   kind="secondary", amin=(0, 0.5), label_size=26)]),
        obj("GoldPill", [rect((1, 0.5), None, (1, 0.5), (-520, 0), (330, 92)), image("ui_panel", sliced=True)], [
            obj("Coin", [rect((0, 0.5), None, (0.5, 0.5), (46, 0), (76, 76)), image("coin", aspect=True)]),
            obj("Gold", [rect((0, 0), (1, 1), (0, 0.5), (96, 0), (-116, 0)), text("0", 46, GOLD, 4, True, False)])]),
        obj("GemPill", [rect((1, 0.5), None, (1, 0.5), (-170, 0), (300, 92)), image("ui_panel", sliced=True)], [
            obj("Gem", [rect((0, 0.5), None, (0.5, 0.5), (46, 0), (72, 72)), image("gem", aspect=True)]),
            obj("Gems", [rect((0, 0), (1, 1), (0, 0.5), (96, 0), (-116, 0)), text("0", 46, CYAN, 4, True, False)])]),
        icon_button("Settings", "icon_settings", (-30, 0), (104, 104),
                    [call(P + "/SettingPopup", "SettingPopup", "Show", True)], amin=(1, 0.5), pivot=(1, 0.5))])

    def mode_card(name, x, icon, title, sub, label, calls, kind):
        return obj(name, [rect(pos=(x, -100), size=(600, 600)), image("ui_panel", ray=True, sliced=True)], [
            obj("Glow", [rect(pos=(0, 140), size=(280, 280)), image("highlight_ring", color="#ffffff55")]),
            obj("Icon", [rect(pos=(0, 140), size=(210, 210)), image(icon, aspect=True)]),
            obj("Title", [rect(pos=(0, -20), size=(540, 80)), text(title, 64, WHITE, 4, True, False, outline=2)]),
            obj("Sub", [rect(pos=(0, -90), size=(520, 50)), text(sub, 32, SOFT, 4)]),
            button("Go", (0, 90), (380, 116), label, calls, kind=kind, amin=(0.5, 0), label_size=48)])

    main = obj("MainPanel", [stretch()], [
        obj("Title", [rect((0.5, 1), None, (0.5, 0.5), (0, -225), (900, 160))], [
            obj("Ball", [rect((0, 0.5), None, (0.5, 0.5), (65, 0), (130, 130)), image("ball_8", aspect=True)]),
            # the game's name: title art the art kit draws from the application's settings
            # (1400 x 300 pixels, shown at 746 x 160)
            obj("Name", [rect((0, 0.5), None, (0, 0.5), (150, 0), (746, 160)), image("title_logo", aspect=True)])]),
        mode_card("PlayCard", -340, "icon_computer", "PLAY", "Play for gold at a stake table", "PLAY",
                  [call(L, "MainMenuManager", "ChangeLobby", 1)], "primary"),
        mode_card("PracticeCard", 340, "icon_practice", "PRACTICE", "Two players, one table", "PRACTICE",
                  [call("Menu", "InitMenuScript", "practiceMode")], "secondary"),
        button("Friends", (430, 80), (280, 84), "FRIENDS", [call("FriendsCanvas/FriendsMenu", "FacebookFriendsMenu", "openFriends")],
               kind="secondary", amin=(0, 0), label_size=34, icon="icon_friends"),
        button("Rules", (150, 80), (240, 84), "RULES", [call(P + "/RulesGamePopup", "RulesGamePopup", "OnPressAllTablesInfo"),
                                                         call(L, "MainMenuManager", "InfoButton", 0)],
               kind="secondary", amin=(0, 0), label_size=34),
        promote_panel(L + "/MainPanel/PromotePanel")] + eco.menu_tiles(K, L, P))

    tables = []
    for i, (room, fee, _) in enumerate(ROOMS):
        tp = L + "/TablesPanel/Tables/Table%d" % i
        info = [call(P + "/RulesGamePopup", "RulesGamePopup", "OnPressMoreInfoButton", i),
                call(L, "MainMenuManager", "InfoButton", 0),
                call(P + "/RulesGamePopup", "RulesGamePopup", "OnButtonClick", 1)]
        kids = [
            obj("Room", [rect((0.5, 1), None, (0.5, 0.5), (0, -62), (460, 70)), text(room, 54, WHITE, 4, True, False, outline=2)]),
            obj("Card", [rect(pos=(0, 70), size=(480, 297)), image("table_card_%d" % i, aspect=True)]),
            obj("StakeLabel", [rect(pos=(0, -118), size=(400, 40)), text("STAKE", 30, WHITE, 4, True)]),
            obj("Stake", [rect(pos=(0, -170), size=(320, 72))], [
                obj("Coin", [rect((0, 0.5), None, (0.5, 0.5), (60, 0), (70, 70)), image("coin", aspect=True)]),
                obj("Amount", [rect((0, 0), (1, 1), (0, 0.5), (100, 0), (-100, 0)), text(STAKES[i], 60, WHITE, 3, True, False)])]),
            obj("Play", [rect((0.5, 0), None, (0.5, 0.5), (0, 72), (330, 108)), image("ui_button_primary")], [
                obj("Label", [stretch(), text("PLAY", 46, WHITE, 4, True, False, outline=2)])]),
            # shown while the player's gold is below the stake: the table dims under a lock
            obj("Locked", [stretch(), image("ui_panel", sliced=True, color="#03061cc0")], [
                obj("Lock", [rect(pos=(0, 90), size=(170, 170)), image("icon_lock", aspect=True)]),
                obj("Need", [rect((0.5, 0), None, (0.5, 0.5), (0, 72), (440, 100)),
                             image("ui_panel", sliced=True, color="#7a1a2cff")], [
                    obj("Label", [stretch(), text("NOT ENOUGH GOLD", 38, WHITE, 4, True, False, outline=2)])])],
                active=False),
            obj("Info", [rect((1, 1), None, (0.5, 0.5), (-50, -50), (80, 80)), image("icon_info", ray=True, aspect=True),
                         {"type": "Button", "onClick": info}])]
        tables.append(obj("Table%d" % i, [rect(pos=(-900 + 600 * i, -40), size=(540, 660)),
                                         image("ui_panel", ray=True, sliced=True),
                                         {"type": "Button", "transition": 0},
                                         {"type": "BIButton8Ball"},
                                         {"type": "SelectedTabluButtonClicked", "tableNumber": i, "fee": fee,
                                          "_lockedLook": tp + "/Locked", "_playLook": tp + "/Play"}], kids))
    tables_panel = obj("TablesPanel", [stretch()], [
        icon_button("Back", "ui_button_back", (80, -230), (96, 102), [call(L, "MainMenuManager", "ChangeLobby", 0)],
                    amin=(0, 1)),
        obj("Title", [rect((0.5, 1), None, (0.5, 0.5), (0, -230), (1200, 100)),
                      text("CHOOSE A TABLE", 72, GOLD, 4, True, False, outline=3)]),
        obj("Tables", [rect(pos=(0, -70), size=(1800, 700))], tables, scale=[0.78, 0.78, 1]),
        # which computer the tables play: the standard one unless the player picks the Pro
        obj("ComputerLevel", [rect((0.5, 0), None, (0.5, 0.5), (0, 120), (640, 100)),
                              {"type": "ComputerLevelToggle", "_label": L + "/TablesPanel/ComputerLevel/Button/Label",
                               "_hint": L + "/TablesPanel/ComputerLevel/Hint"}], [
            button("Button", (0, 10), (640, 100), "COMPUTER: STANDARD",
                   [call(L + "/TablesPanel/ComputerLevel", "ComputerLevelToggle", "Toggle")], kind="secondary",
                   label_size=40),
            obj("Hint", [rect((0.5, 0), None, (0.5, 0.5), (0, -50), (1400, 44)),
                         text("Tap to play the Pro: a strong computer that plans every shot", 30, SOFT, 4)])])])

    lobby = obj("Lobby", [stretch(), {"type": "MainMenuManager",
        "_goldHave": "Canvas/TopBar/GoldPill/Gold", "_gemHave": "Canvas/TopBar/GemPill/Gems",
        "_name": "Canvas/TopBar/Profile/Name", "_avatarCurrent": "Canvas/TopBar/Profile/Avatar",
        "_buttonManager": L + "/MainPanel", "_8BallButton": L + "/TablesPanel",
        "_shopManager": L + "/ShopPanel", "_luckyWheel": L + "/WheelPanel",
        "_ShopController": L + "/ShopPanel", "_BISpin": L + "/WheelPanel",
        "_backButtonIn8Ball": L + "/TablesPanel/Back",
        "_boardButton8Ball": [L + "/TablesPanel/Tables/Table%d" % i for i in range(4)],
        "_NoticePopup": P + "/NoticePopup", "_GiftPopup": P + "/GiftPopup",
        "_NoticeExitMainMenuPopup": P + "/ExitPopup", "_RulesGamePopup": P + "/RulesGamePopup"}],
        [main, tables_panel, eco.shop_panel(K, L), eco.wheel_panel(K, L)])

    canvas = obj("Canvas", [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 0}], [
        obj("Background", [stretch(), image("menu_background")]), lobby, top])
    # above the lobby, below the popups
    matching = obj("MatchingCanvas", [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 5}], [matching_screen()])
    friends_view = friends.friends_panel(K, L)
    invitation = friends.invitation_dialog(K)

    # ---- popups
    gift = popup("GiftPopup", {"type": "GiftPopup", "_showText": P + "/GiftPopup/Panel/Message",
                               "_MainMenuManager": L, "_NoticePopup": P + "/NoticePopup"}, (960, 600), "FREE GOLD", [
        obj("Gift", [rect(pos=(-300, 30), size=(200, 200)), image("icon_gift", aspect=True)]),
        obj("Message", [rect(pos=(110, 60), size=(560, 170)),
                        text("Out of gold? Take 200 GOLD on the house and get back to the tables!", 38, WHITE, 3)]),
        coin_row("Amount", "coin", (110, -60), "Value", "+200", 56, 70, GOLD, 300),
        button("Claim", (-200, 70), (340, 108), "CLAIM", [call(P + "/GiftPopup", "GiftPopup", "FreeGoldButton")], amin=(0.5, 0)),
        button("Video", (200, 70), (340, 108), "+2000", [call(P + "/GiftPopup", "GiftPopup", "WatchAdsButton")], kind="secondary",
               amin=(0.5, 0), icon="icon_video")],
        close_path=P + "/GiftPopup")

    exitp = popup("ExitPopup", {"type": "NoticeExitMainMenuPopup", "TextShowing": P + "/ExitPopup/Panel/Message"},
                  (900, 520), "QUIT", [
        obj("Message", [rect(pos=(0, 30), size=(760, 160)), text("Do you want to quit the game?", 44, WHITE, 4)]),
        button("Quit", (-190, 70), (320, 104), "QUIT", [call(P + "/ExitPopup", "NoticeExitMainMenuPopup", "OnExitButton")],
               kind="secondary", amin=(0.5, 0)),
        button("Stay", (190, 70), (320, 104), "STAY", [call(P + "/ExitPopup", "NoticeExitMainMenuPopup", "Hide")],
               amin=(0.5, 0))])

    R = P + "/RulesGamePopup"
    advanced = ("Called eight: on the Cairo table the 8 ball must be called. Before you play it, tap the pocket it "
                "will go in; the 8 in any other pocket loses the match.\n\n"
                "Fouls: missing every ball, hitting the opponent's ball or the 8 first, no ball touching a cushion "
                "after contact, potting the cue ball or running out of time. After a foul the opponent has the "
                "cue ball in hand and may place it anywhere on the table.\n\n"
                "Open table: after the break the table is open until a player pots a ball of one group; that group "
                "is theirs for the rest of the match.\n\n"
                "The break: the 8 ball potted on the break is put back on its spot and the match goes on.")
    def rank_row(name, rank, cue, y):
        return obj(name, [rect(pos=(0, y), size=(760, 96)), image("ui_panel", sliced=True, color="#ffffffcc")], [
            obj("Rank", [rect((0, 0.5), None, (0.5, 0.5), (60, 0), (80, 80)), image("rank_" + rank, aspect=True)]),
            obj("Cue", [rect((0, 0.5), None, (0, 0.5), (120, 0), (440, 30)), image("cue_%d" % cue, aspect=True)]),
            obj("Percent", [rect((1, 0.5), None, (1, 0.5), (-30, 0), (160, 70)), text("0%", 44, GOLD, 5, True, False)])])
    rules = popup("RulesGamePopup", {"type": "RulesGamePopup",
        "_rulesGameGroup": R + "/Panel/RulesPage", "_rewardGameGroup": R + "/Panel/RewardPage",
        "_rulesButton": R + "/Panel/RulesTab", "_rewardButton": R + "/Panel/RewardTab",
        "_rulesImage": R + "/Panel/RulesTab", "_rewardImage": R + "/Panel/RewardTab",
        "_standardGroup": R + "/Panel/RulesPage/Standard", "_advancedGroup": R + "/Panel/RulesPage/Advanced",
        "_scrollRectAdvanceRulesGroup": R + "/Panel/RulesPage/Advanced",
        "_cueC": R + "/Panel/RewardPage/RowC", "_cueB": R + "/Panel/RewardPage/RowB",
        "_cueA": R + "/Panel/RewardPage/RowA", "_cueS": R + "/Panel/RewardPage/RowS",
        "_goldText": R + "/Panel/RewardPage/Gold/Value", "_gemText": R + "/Panel/RewardPage/Gems/Value",
        "_percentC": R + "/Panel/RewardPage/RowC/Percent", "_percentB": R + "/Panel/RewardPage/RowB/Percent",
        "_percentA": R + "/Panel/RewardPage/RowA/Percent", "_percentS": R + "/Panel/RewardPage/RowS/Percent",
        "_allTablesGroup": R + "/Panel/AllTablesPage",
        "_allTablesColumns": [R + "/Panel/AllTablesPage/Table%d" % i for i in range(4)],
        "_listButtonSprites": ["textures/ui_button_secondary.png", "textures/ui_button_primary.png"]},
        (1300, 900), "8 BALL", [
        obj("RulesTab", [rect((0.5, 1), None, (0.5, 0.5), (-170, -150), (300, 90)), image("ui_button_primary", ray=True),
                         {"type": "Button", "onClick": [call(R, "RulesGamePopup", "OnButtonClick", 0)]}],
            [obj("Label", [stretch(), text("RULES", 38, WHITE, 4, True, False, outline=2)])]),
        obj("RewardTab", [rect((0.5, 1), None, (0.5, 0.5), (170, -150), (300, 90)), image("ui_button_secondary", ray=True),
                          {"type": "Button", "onClick": [call(R, "RulesGamePopup", "OnButtonClick", 1)]}],
            [obj("Label", [stretch(), text("REWARDS", 38, WHITE, 4, True, False, outline=2)])]),
        obj("RulesPage", [rect(pos=(0, -80), size=(1140, 620))], [
            obj("Standard", [stretch()], [obj("Text", [stretch(10), text(
                "Winning: sink the 8 ball after all the balls of your group.\n\n"
                "Losing: the 8 ball potted before your group is cleared, the 8 ball potted on the same shot as the "
                "last ball of your group, or the cue ball potted together with the 8 ball.", 38, WHITE, 0)])]),
            obj("Advanced", [stretch(), image(color="#00000033", ray=True), {"type": "RectMask2D"},
                             {"type": "ScrollRect", "content": R + "/Panel/RulesPage/Advanced/Content", "horizontal": False,
                              "movementType": 2}], [
                obj("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 980))], [
                    obj("Text", [stretch(16), text(advanced, 34, WHITE, 0)])])])]),
        obj("RewardPage", [rect(pos=(0, -80), size=(1140, 620))], [
            obj("Heading", [rect((0.5, 1), None, (0.5, 0.5), (0, -20), (1000, 50)),
                            text("Extra reward for a win on this table", 34, SOFT, 4)]),
            coin_row("Gold", "coin", (-300, 200), "Value", "10-20", 48, 70, GOLD, 300),
            coin_row("Gems", "gem", (200, 200), "Value", "1", 48, 70, CYAN, 300),
            rank_row("RowC", "C", 5, 80), rank_row("RowB", "B", 6, -25), rank_row("RowA", "A", 7, -130),
            rank_row("RowS", "S", 8, -235)]),
        all_tables_page(R)], close_path=R)

    S = P + "/SettingPopup"
    avatar_buttons = []
    for i in range(9):
        x = 120 + (i % 3) * 170
        y = 160 - (i // 3) * 170
        avatar_buttons.append(obj("Avatar%d" % i, [rect(pos=(x, y), size=(150, 150)), image("avatar_%d" % i, ray=True, aspect=True),
                                                  {"type": "Button", "onClick": [call(S, "SettingPopup", "ChooseAvatar", i)]}]))
    settings = popup("SettingPopup", {"type": "SettingPopup", "_avatarUsing": S + "/Panel/Current",
        "_listAvatarButton": [S + "/Panel/Avatar%d" % i for i in range(9)],
        "_listAvatarPrefabs": S + "/Panel/AvatarPictures", "_inputField": S + "/Panel/NameField",
        "_videosLabel": S + "/Panel/Videos/Label", "_paymentsLabel": S + "/Panel/Payments/Label"},
        (1340, 860), "SETTINGS", [
        obj("CurrentFrame", [rect(pos=(-400, 145), size=(300, 300)), image("gold_frame", sliced=True)]),
        obj("Current", [rect(pos=(-400, 145), size=(260, 260)), image("avatar_0", aspect=True)]),
        obj("NameLabel", [rect(pos=(-400, -50), size=(440, 44)), text("YOUR NAME", 30, SOFT, 4, True)]),
        *name_field("NameField", S, (-400, -110), (440, 90), 34, 36, (-400, -180), (500, 40), 26,
                   onEndEdit=[call(S, "SettingPopup", "OnEndEditName")]),
        button("Edit", (-400, -255), (260, 80), "EDIT", [call(S, "SettingPopup", "EditName")], kind="secondary", label_size=34),
        obj("ChooseLabel", [rect(pos=(290, 300), size=(520, 44)), text("CHOOSE YOUR PICTURE", 30, SOFT, 4, True)]),
        obj("AvatarPictures", [rect(size=(10, 10))],
            [obj("Picture%d" % i, [rect(size=(10, 10)), image("avatar_%d" % i)]) for i in range(9)], active=False),
        # erasing a player is asked about first (SwitchUserPopup)
        button("SwitchUser", (-400, 70), (360, 90), "SWITCH USER", [call(P + "/SwitchUserPopup", "BasePopup", "Show", True)],
               kind="secondary", amin=(0.5, 0), label_size=32),
        # the game's own ad and store services, switched for trying every answer they give
        obj("TestLabel", [rect(pos=(290, -300), size=(520, 36)), text("TRY THE GAME'S OWN VIDEOS AND STORE", 24, SOFT, 4, True)]),
        button("Videos", (145, -355), (270, 64), "VIDEOS: READY", [call(S, "SettingPopup", "CycleVideos")], kind="secondary",
               label_size=24),
        button("Payments", (435, -355), (290, 64), "PAYMENTS: ACCEPT", [call(S, "SettingPopup", "TogglePayments")],
               kind="secondary", label_size=24)] + avatar_buttons, close_path=S)

    SU = P + "/SwitchUserPopup"
    switch_user = popup("SwitchUserPopup", {"type": "BasePopup"}, (1000, 600), "SWITCH USER", [
        obj("Message", [rect(pos=(0, 40), size=(860, 250)), text(
            "Switch to another player? This player's gold, gems, cues and name are erased from this device. "
            "This cannot be undone.", 40, WHITE, 4)]),
        button("Cancel", (-210, 70), (340, 104), "CANCEL", [call(SU, "BasePopup", "Hide")], amin=(0.5, 0)),
        button("Erase", (210, 70), (340, 104), "ERASE", [call("Menu", "InitMenuScript", "switchUser")],
               kind="danger", amin=(0.5, 0))])

    C = P + "/ChangeNameDialog"
    rename = popup("ChangeNameDialog", {"type": "BasePopup"}, (900, 560), "CHANGE NAME", [
        *name_field("NameField", C, (0, 40), (640, 96), 36, 38, (0, -40), (640, 44), 30,
                   onSubmit=[call("Menu", "InitMenuScript", "changeUserName")]),
        button("Ok", (0, 70), (320, 104), "OK", [call("Menu", "InitMenuScript", "changeUserName")], amin=(0.5, 0))],
        close_path=C)

    popups = obj("Popups", [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 10}],
                 [rules, settings, rename, switch_user, gift, eco.cue_info_popup(K, P), eco.daily_popup(K, P),
                  eco.chest_popup(K, P), eco.rating_popup(K, P), eco.reward_popup(K, P), notice_popup(P), exitp])

    menu_obj = obj("Menu", [{"type": "InitMenuScript", "menuCanvas": L + "/MainPanel", "tablesCanvas": L + "/TablesPanel",
                             "matchPlayer": "MatchingCanvas/Matching", "MatchPlayersCanvas": "MatchingCanvas/Matching/Screen",
                             "backButtonMatchPlayers": "MatchingCanvas/Matching/Screen/Cancel",
                             "gameTitle": L + "/MainPanel/Title", "changeDialog": C, "inputNewName": C + "/Panel/NameField",
                             "coinsText": "Canvas/TopBar/GoldPill/Gold",
                             "_NoticePopup": P + "/NoticePopup", "_GiftPopup": P + "/GiftPopup"}])
    return {"comment": "The menu: the main lobby and the table lobby, balances, name and avatar, and the popups. "
                       "Written by ui/scenes/make_scenes.py.",
            "objects": [CAMERA, AUDIO, *eco.service_objects(K), canvas, matching, friends_view, popups, invitation, menu_obj]}

def bubble(name, x, y):
    """A speech bubble over a player's panel (quick chat, the rematch request)."""
    return obj(name, [rect(pos=(x, y), size=(560, 110)), image("message_bubble", sliced=True)], [
        obj("Text", [stretch(16), text("", 34, "#1a2040", 4, True)])], active=False)

def chat_dialog(parent, controller, pos):
    """The quick chat's phrase dialog (the controller fills its list with one button
    per phrase, chat packs' phrases included, so it scrolls) and the dimmed
    backdrop that closes it."""
    D = parent + "/ChatDialog"
    chat = obj("ChatDialog", [rect((0, 0), None, (0, 0), pos, (520, 700)), image("ui_panel", sliced=True)], [
        obj("View", [stretch(16), {"type": "RectMask2D"},
                     {"type": "ScrollRect", "content": D + "/View/List", "horizontal": False, "movementType": 2}], [
            obj("List", [rect((0.5, 1), None, (0.5, 1), (0, 0), (488, 668)),
                         {"type": "VerticalLayoutGroup", "spacing": 6, "padding": [4, 4, 6, 6], "childAlignment": 1,
                          "fitContent": True}])])],
               active=False)
    chat_bg = obj("ChatBackground", [stretch(), image(color="#00000055", ray=True),
                                     {"type": "Button", "onClick": [call(controller, "WinnerControllerScript", "HideMessageDialog")]}],
                  active=False)
    return chat_bg, chat

def chat_phrase_template():
    return {"comment": "One phrase of the quick chat; the chat dialog makes one per phrase. Written by ui/scenes/make_scenes.py.",
            "objects": [button("Phrase", (0, 0), (480, 62), "", [], kind="secondary", label_size=32)]}

def winner():
    W = "Winner"
    C = "Canvas"
    P = "Popups"

    def panel(name, x, mine):
        return obj(name, [rect(pos=(x, -30), size=(620, 680)), image("ui_panel", sliced=True),
            {"type": "Animator", "states": [
                {"name": "WinnerOpponentAnimation", "next": "WinnerIdle", "tweens": [
                    {"tween": "fade", "target": "Ribbon", "from": 0, "to": 1, "duration": 0.4},
                    {"tween": "scale", "target": "Ribbon", "from": 0.5, "to": 1, "duration": 0.5, "ease": "outBack", "join": True}]},
                {"name": "WinnerIdle", "loop": True, "keyframes": [
                    {"property": "scale", "target": "Ribbon", "keys": [
                        {"time": 0, "value": [1, 1, 1]}, {"time": 0.8, "value": [1.06, 1.06, 1]},
                        {"time": 1.6, "value": [1, 1, 1]}]}]}]}], [
            obj("GoldFrame", [rect(pos=(0, 150), size=(290, 290)), image("gold_frame", sliced=True)]),
            obj("Avatar", [rect(pos=(0, 150), size=(230, 230)), image("avatar_0" if mine else "avatar_default_male", aspect=True)]),
            obj("Name", [rect(pos=(0, -40), size=(560, 70)), text("Player", 50, WHITE, 4, True, False, outline=2)]),
            obj("Gold", [rect(pos=(0, -140), size=(420, 96)), image("ui_panel", sliced=True, color="#0b1030")], [
                obj("Coin", [rect((0, 0.5), None, (0.5, 0.5), (52, 0), (72, 72)), image("coin", aspect=True)]),
                obj("Amount", [rect((0, 0), (1, 1), (0, 0.5), (100, 0), (-120, 0)), text("0", 52, GOLD, 4, True, False)])]),
            obj("Bonus", [rect(pos=(0, -240), size=(420, 60))], [
                obj("Label", [rect((0, 0.5), None, (0, 0.5), (20, 0), (260, 56)), text("CUE BONUS +", 34, SOFT, 5, True, False)]),
                obj("Amount", [rect((0, 0.5), None, (0, 0.5), (290, 0), (140, 56)), text("0", 38, GOLD, 3, True, False)])]),
            # last, so the ribbon lies over the turning frame's corner
            obj("Ribbon", [rect((0.5, 1), None, (0.5, 0.5), (0, 0), (560, 140)), image("result_banner_win", color="#ffffff00")], [
                obj("Label", [rect(pos=(0, 0), size=(400, 70)), text("WINNER", 52, "#5a3a00" + "00", 4, True, False)])])])

    center = obj("Prize", [rect(pos=(0, 60), size=(420, 360))], [
        obj("Vs", [rect(pos=(0, 110), size=(300, 140)), text("VS", 110, WHITE, 4, True, False, outline=4)]),
        obj("Label", [rect(pos=(0, -10), size=(300, 50)), text("PRIZE", 38, SOFT, 4, True)]),
        obj("Value", [rect(pos=(0, -80), size=(300, 90))], [
            obj("Coin", [rect((0, 0.5), None, (0.5, 0.5), (40, 0), (76, 76)), image("coin", aspect=True)]),
            obj("Amount", [rect((0, 0), (1, 1), (0, 0.5), (90, 0), (-90, 0)), text("0", 64, GOLD, 3, True, False)])])])

    canvas = obj(C, [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 0}], [
        obj("Background", [stretch(), image("menu_background")]),
        obj("Title", [rect((0.5, 1), None, (0.5, 0.5), (0, -90), (1200, 110)), text("MATCH RESULT", 80, GOLD, 4, True, False, outline=4)]),
        panel("MyPanel", -560, True), panel("OppoPanel", 560, False), center,
        # the buttons shown share one centred row, so CONTINUE alone sits in the middle
        obj("Buttons", [rect((0.5, 0), None, (0.5, 0.5), (0, 110), (1400, 120)),
                        {"type": "HorizontalLayoutGroup", "spacing": 80, "childAlignment": 4}], [
            button("MoreReward", (0, 0), (440, 120), "EXTRA REWARD", [call(W, "WinnerControllerScript", "MoreReward")],
                   kind="secondary", label_size=38, icon="icon_chest"),
            icon_button("MoreRewardInfo", "icon_info", (0, 0), (84, 84), [call(W, "WinnerControllerScript", "MoreReward")]),
            button("Continue", (0, 0), (400, 120), "CONTINUE", [call(W, "WinnerControllerScript", "loadMenuScene")],
                   label_size=48)]),
        button("Rematch", (0, 250), (360, 110), "REMATCH", [call(W, "WinnerControllerScript", "sendRematchRequest")],
               amin=(0.5, 0), label_size=44),
        # quick chat between the two players: the button, the phrase dialog and both bubbles
        icon_button("Chat", "icon_chat", (120, 110), (110, 110), [call(W, "WinnerControllerScript", "sendMessageButton")],
                    amin=(0, 0)),
        bubble("MyBubble", -560, 380), bubble("OppoBubble", 560, 380),
        obj("Share", [rect((1, 0), None, (0.5, 0.5), (-120, 110), (96, 96)), image("icon_friends", ray=True, aspect=True),
                      {"type": "Button"}], active=False)])

    N = P + "/NoticeWinnerPopup"
    notice = popup("NoticeWinnerPopup", {"type": "NoticeWinnerPopup", "TextShowing": N + "/Panel/Message",
        "_viewAdsComplete": N + "/Panel/Reward", "_rankPiece": N + "/Panel/Reward/Piece/Rank",
        "_rankButton": N + "/Panel/Reward/Piece/Cue", "_quantityGold": N + "/Panel/Reward/Gold/Value",
        "_quantityGem": N + "/Panel/Reward/Gems/Value", "_quantityPiece": N + "/Panel/Reward/Piece/Value",
        "_titlePopup": N + "/Panel/Title",
        "_listRankSprite": ["textures/rank_%s.png" % r for r in "CBAS"],
        "_listRankButtonSprite": ["textures/cue_%d.png" % c for c in (5, 6, 7, 8)]}, (960, 600), "NOTICE", [
        obj("Message", [rect(pos=(0, 30), size=(800, 220)), text("", 40, WHITE, 4)]),
        obj("Reward", [rect(pos=(0, 20), size=(800, 300))], [
            coin_row("Gold", "coin", (-190, 90), "Value", "+0", 50, 70, GOLD, 300),
            coin_row("Gems", "gem", (190, 90), "Value", "+0", 50, 70, CYAN, 260),
            obj("Piece", [rect(pos=(0, -40), size=(720, 110)), image("ui_panel", sliced=True)], [
                obj("Rank", [rect((0, 0.5), None, (0.5, 0.5), (60, 0), (84, 84)), image("rank_C", aspect=True)]),
                obj("Cue", [rect((0, 0.5), None, (0, 0.5), (120, 0), (420, 30)), image("cue_5", aspect=True)]),
                obj("Value", [rect((1, 0.5), None, (1, 0.5), (-30, 0), (120, 70)), text("+1", 44, GOLD, 5, True, False)])])],
            active=False),
        button("Ok", (0, 70), (320, 104), "OK", [call(N, "NoticeWinnerPopup", "Hide")], amin=(0.5, 0))])

    M = P + "/MoreInfoPopup"
    more = popup("MoreInfoPopup", {"type": "MoreInfoPopup", "_quantityGoldText": M + "/Panel/Gold/Value",
        "_quantityGemText": M + "/Panel/Gems/Value", "_quantityPieceText": M + "/Panel/Piece/Value",
        "_rankMarkImage": M + "/Panel/Piece/Rank", "_rankCueImage": M + "/Panel/Piece/Cue",
        "_listRankSprite": ["textures/rank_%s.png" % r for r in "CBAS"],
        "_listRankButtonSprite": ["textures/cue_%d.png" % c for c in (5, 6, 7, 8)],
        "_NoticeWinnerPopup": N}, (1000, 680), "EXTRA REWARD", [
        obj("Message", [rect(pos=(0, 190), size=(840, 60)), text("Watch a short video to collect:", 38, SOFT, 4)]),
        coin_row("Gold", "coin", (-190, 100), "Value", "+0", 50, 70, GOLD, 300),
        coin_row("Gems", "gem", (210, 100), "Value", "+0", 50, 70, CYAN, 260),
        obj("Piece", [rect(pos=(0, -30), size=(760, 110)), image("ui_panel", sliced=True)], [
            obj("Rank", [rect((0, 0.5), None, (0.5, 0.5), (60, 0), (84, 84)), image("rank_C", aspect=True)]),
            obj("Cue", [rect((0, 0.5), None, (0, 0.5), (120, 0), (440, 30)), image("cue_5", aspect=True)]),
            obj("Value", [rect((1, 0.5), None, (1, 0.5), (-30, 0), (120, 70)), text("+1", 44, GOLD, 5, True, False)])]),
        button("Watch", (0, 70), (460, 110), "WATCH VIDEO", [call(M, "MoreInfoPopup", "OnPressWatchAds")],
               amin=(0.5, 0), label_size=36, icon="icon_play")], close_path=M)

    chat_bg, chat = chat_dialog(P, W, (40, 250))
    popups = obj(P, [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 10}], [chat_bg, chat, more, notice])

    winner_obj = obj(W, [{"type": "AudioSource", "clip": "sounds/win.wav", "volume": 0.9},
                         {"type": "AudioSource", "clip": "sounds/lose.wav", "volume": 0.9},
                         {"type": "WinnerControllerScript",
                          "myObject": C + "/MyPanel", "opponentObject": C + "/OppoPanel", "shareButton": C + "/Share",
                          "myImage": C + "/MyPanel/Avatar", "oppoImage": C + "/OppoPanel/Avatar",
                          "myName": C + "/MyPanel/Name", "oppoText": C + "/OppoPanel/Name",
                          "rematchButton": C + "/Rematch", "prizeText": C + "/Prize/Value/Amount",
                          "_myGoldText": C + "/MyPanel/Gold/Amount", "_oppoGoldText": C + "/OppoPanel/Gold/Amount",
                          "_myGoldFrame": C + "/MyPanel/GoldFrame", "_oppoGoldFrame": C + "/OppoPanel/GoldFrame",
                          "_moreRewardButton": C + "/Buttons/MoreReward", "_moreRewardInfoButton": C + "/Buttons/MoreRewardInfo",
                          "_bonusObject": C + "/MyPanel/Bonus", "_oppoBonusObject": C + "/OppoPanel/Bonus",
                          "_goldBonusText": C + "/MyPanel/Bonus/Amount", "_oppoGoldBonusText": C + "/OppoPanel/Bonus/Amount",
                          "_NoticeWinnerPopup": N, "_MoreInfoPopup": M,
                          "myMessageBubble": C + "/MyBubble", "oppoMessageBubble": C + "/OppoBubble",
                          "myMessageBubbleText": C + "/MyBubble/Text", "oppoMessageBubbleText": C + "/OppoBubble/Text",
                          "ChatMessagesObject": P + "/ChatDialog", "_BGChatButton": P + "/ChatBackground",
                          "chatOpenButton": C + "/Chat",
                          "ChatMessagesList": P + "/ChatDialog/View/List",
                          "ChatMessageButtonPrefab": "templates/chat_phrase.json",
                          "_defaultAvatars": ["textures/avatar_default_male.png", "textures/avatar_default_female.png"]}])
    return {"comment": "The winner scene after a match. Written by ui/scenes/make_scenes.py.",
            "objects": [CAMERA, AUDIO, *eco.service_objects(K), canvas, popups, winner_obj]}

def exit_template():
    R = "NoticeExitGamePlayPopup"
    return {"comment": "The game scene's 'leave the match?' popup, shown by the back key and the leave button. Written by ui/scenes/make_scenes.py.",
            "objects": [obj(R, [stretch(), {"type": "NoticeExitGamePlayPopup", "TextShowing": "ExitGameMessage",
                "_eventBG": "ExitGameBlackBG", "_popup": "ExitGamePanel", "_blackBG": "ExitGameBlackBG",
                # only an online match takes a stake from the player
                "onlineMessage": "Leave this match? The stake is not returned.",
                "computerMessage": "Leave this match? It ends without a prize.",
                "practiceMessage": "Leave this practice game?"}], [
                obj("ExitGameBlackBG", [stretch(), image(color="#02041acc", ray=True),
                                        {"type": "Button", "transition": 0, "onClick": [call(R, "NoticeExitGamePlayPopup", "Hide")]}]),
                obj("ExitGamePanel", [rect(size=(900, 520)), image("ui_popup_frame", ray=True, sliced=True)], [
                    obj("Title", [rect((0.5, 1), None, (0.5, 0.5), (0, -52), (740, 80)), text("LEAVE MATCH", 48, GOLD, 4, True, False, outline=2)]),
                    obj("ExitGameMessage", [rect(pos=(0, 30), size=(760, 160)),
                                            text("Leave this match? The stake is not returned.", 42, WHITE, 4)]),
                    button("Leave", (-190, 70), (320, 104), "LEAVE", [call(R, "NoticeExitGamePlayPopup", "LeaveMatch")],
                           kind="secondary", amin=(0.5, 0)),
                    button("Stay", (190, 70), (320, 104), "STAY", [call(R, "NoticeExitGamePlayPopup", "Hide")], amin=(0.5, 0))])])]}

def input_field(path, name, pos, size, hint, content=0, limit=0, submit=None, label=None, text_size=36):
    """A text entry with its hint; content 6 is an e-mail address, 7 a password. What
    it holds is clipped to its box, so a long text never runs out of it."""
    p = path + "/" + name
    comp = {"type": "InputField", "textComponent": p + "/Clip/Text", "placeholder": p + "/Clip/Placeholder",
            "characterLimit": limit, "contentType": content}
    if submit: comp["onSubmit"] = submit
    kids = [obj("Clip", [stretch(), {"type": "RectMask2D"}], [
        obj("Placeholder", [stretch(18), text(hint, 34, "#8a90a8", 3)]),
        obj("Text", [stretch(18), text("", text_size, "#1a2040", 3, True, False)])])]
    if label:
        kids.append(obj("Label", [rect((0, 1), (1, 1), (0, 0), (4, 8), (0, 40)), text(label, 28, SOFT, 3, True)]))
    return obj(name, [rect(pos=pos, size=size), image(color="#f4f6ff", ray=True), comp], kids)

def dialog(name, size, title, content, close):
    """A login dialog: a dimmed backdrop and a framed panel, shown and hidden by the login controller."""
    kids = [obj("Title", [rect((0.5, 1), None, (0.5, 0.5), (0, -52), (size[0] - 160, 80)),
                          text(title, 48, GOLD, 4, True, False, outline=2)])] + content
    kids.append(icon_button("Close", "ui_button_close", (-20, -20), (88, 94), close, amin=(1, 1)))
    return obj(name, [stretch()], [obj("Dim", [stretch(), image(color="#02041acc", ray=True)]),
                                   obj("Panel", [rect(size=size), image("ui_popup_frame", ray=True, sliced=True)], kids)],
               active=False)

def notice_line(name, pos, width, message=""):
    return obj(name, [rect(pos=pos, size=(width, 50)), text(message, 32, "#ff7b7b", 4, True)], active=False)

def login():
    D = "Dialogs"
    FB = "FacebookManager"
    PF = "PlayFabManager"
    L = D + "/LoginDialog/Panel"
    R = D + "/RegisterDialog/Panel"
    X = D + "/ResetDialog/Panel"

    def small_link(name, pos, label, calls):
        return obj(name, [rect((0.5, 0), None, (0.5, 0.5), pos, (330, 60)), image(color="#00000000", ray=True),
                          {"type": "Button", "transition": 0, "onClick": calls}],
                   [obj("Label", [stretch(), text(label, 32, CYAN, 4, True, False)])])

    email_login = dialog("LoginDialog", (1000, 760), "LOG IN", [
        input_field(L, "Email", (0, 140), (720, 96), "you@example.com", content=6, label="E-MAIL"),
        input_field(L, "Password", (0, -10), (720, 96), "Your password", content=7, label="PASSWORD",
                    submit=[call(PF, "PlayFabManager", "LoginWithEmailAccount")]),
        notice_line("Invalid", (0, -95), 800, "Wrong e-mail or password"),
        button("LogIn", (0, 175), (360, 104), "LOG IN", [call(PF, "PlayFabManager", "LoginWithEmailAccount")],
               amin=(0.5, 0)),
        small_link("Register", (-220, 70), "Create account", [call(FB, "FacebookManager", "showRegisterDialog")]),
        small_link("Forgot", (220, 70), "Forgot password?", [call(FB, "FacebookManager", "showForgetPasswordDialog")])],
        [call(FB, "FacebookManager", "CloseLoginDialog")])

    register = dialog("RegisterDialog", (1000, 860), "CREATE ACCOUNT", [
        input_field(R, "Email", (0, 200), (720, 96), "you@example.com", content=6, label="E-MAIL"),
        input_field(R, "Password", (0, 60), (720, 96), "6 characters or more", content=7, label="PASSWORD"),
        input_field(R, "Nickname", (0, -80), (720, 96), "The name others see", limit=16, label="NICKNAME",
                    submit=[call(PF, "PlayFabManager", "RegisterNewAccountWithID")]),
        notice_line("Invalid", (0, -175), 860, "Invalid input specified"),
        button("Register", (0, 80), (380, 104), "REGISTER", [call(PF, "PlayFabManager", "RegisterNewAccountWithID")],
               amin=(0.5, 0))],
        [call(FB, "FacebookManager", "CloseRegisterDialog")])

    reset = dialog("ResetDialog", (1000, 860), "RESET PASSWORD", [
        obj("Hint", [rect(pos=(0, 300), size=(860, 50)),
                     text("We send a recovery code to your e-mail address", 30, SOFT, 4)]),
        input_field(X, "Email", (-110, 170), (500, 96), "you@example.com", content=6, label="E-MAIL"),
        button("Send", (275, 170), (230, 96), "SEND", [call(PF, "PlayFabManager", "resetPassword")], kind="secondary",
               label_size=38),
        obj("Result", [rect(pos=(0, 80), size=(880, 50)), text("", 32, GOLD, 4, True)], active=False),
        obj("CodeStep", [rect(pos=(0, -150), size=(900, 330))], [
            input_field(X + "/CodeStep", "Code", (0, 110), (720, 96), "Code from the mail", label="RECOVERY CODE",
                        text_size=26),
            input_field(X + "/CodeStep", "NewPassword", (0, -40), (720, 96), "6 characters or more", content=7,
                        label="NEW PASSWORD", submit=[call(PF, "PlayFabManager", "resetPasswordWithCode")]),
            button("SetPassword", (0, -150), (420, 96), "SET PASSWORD",
                   [call(PF, "PlayFabManager", "resetPasswordWithCode")], label_size=38)], active=False)],
        [call(FB, "FacebookManager", "CloseForgetPasswordDialog")])

    # the game's name as the menu shows it: the title art drawn from the application's settings
    logo = obj("Logo", [rect((0.5, 1), None, (0.5, 0.5), (0, -250), (960, 190))], [
        obj("Ball", [rect((0, 0.5), None, (0.5, 0.5), (75, 0), (150, 150)), image("ball_8", aspect=True)]),
        obj("Name", [rect((0, 0.5), None, (0, 0.5), (170, 0), (790, 170)), image("title_logo", aspect=True)])])

    spinner = obj("Spinner", [rect(pos=(0, -40), size=(150, 150)), image("highlight_ring", color="#ffffffcc"),
        {"type": "Animator", "defaultState": "Spin", "unscaledTime": True, "states": [{"name": "Spin", "loop": True, "keyframes": [
            {"property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.6, "value": [0.8, 0.8, 1]},
                                           {"time": 1.2, "value": [1, 1, 1]}]},
            {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 0.6, "value": 0.4}, {"time": 1.2, "value": 1}]}]}]}],
        [obj("Ball", [rect(size=(80, 80)), image("ball_0", aspect=True)])])

    splash = obj("SplashPanel", [stretch()], [
        spinner,
        obj("Status", [rect(pos=(0, -190), size=(1600, 60)), text("Connecting to the game server...", 40, SOFT, 4, True)])],
        active=False)

    def entry(name, y, label, calls, kind, icon):
        return button(name, (0, y), (760, 124), label, calls, kind=kind, label_size=46, icon=icon)

    login_panel = obj("LoginPanel", [stretch()], [
        obj("Welcome", [rect(pos=(0, 150), size=(1200, 70)), text("Choose how you play", 46, SOFT, 4, True)]),
        entry("Guest", 20, "PLAY AS GUEST", [call(PF, "PlayFabManager", "Login")], "primary", "icon_guest"),
        entry("EmailLogin", -130, "LOG IN WITH E-MAIL", [call(FB, "FacebookManager", "IDLoginButtonPressed")],
              "secondary", "icon_mail"),
        # shown as unavailable: greyed, with the reason under it
        obj("FbLoginButton", [rect(pos=(0, -280), size=(760, 124)), image("ui_button_secondary", ray=True, color="#5c6178"),
                              {"type": "Button", "transition": 0, "onClick": [call(FB, "FacebookManager", "FBLogin")]}], [
            obj("Icon", [rect((0, 0.5), None, (0.5, 0.5), (77, 4), (87, 87)), image("icon_friends", aspect=True, color="#8a8fa0")]),
            obj("Label", [rect((0, 0), (1, 1), (0.5, 0.5), (62, 4), (-124, 0)),
                          text("SOCIAL LOGIN", 46, "#a8adc2", 4, True, False)])]),
        obj("SocialNotice", [rect(pos=(0, -375), size=(1000, 50)),
                             text("Social login is not available in this version", 32, SOFT, 4)])])

    canvas = obj("Canvas", [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 0}], [
        obj("Background", [stretch(), image("menu_background")]), logo, splash, login_panel])
    dialogs = obj(D, [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 10}], [email_login, register, reset])

    lost = obj("ConnectionLostController", [{"type": "ConnectionLostController", "canvas": "ConnectionLostController/Dialog",
                                             "message": "ConnectionLostController/Dialog/Panel/Message",
                                             "_FacebookManager": FB}], [
        obj("Dialog", [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 30}], [
            obj("Dim", [stretch(), image(color="#02041add", ray=True)]),
            obj("Panel", [rect(size=(900, 520)), image("ui_popup_frame", ray=True, sliced=True)], [
                obj("Title", [rect((0.5, 1), None, (0.5, 0.5), (0, -52), (740, 80)),
                              text("CONNECTION LOST", 48, GOLD, 4, True, False, outline=2)]),
                obj("Message", [rect(pos=(0, 30), size=(760, 160)),
                                text("The connection to the game server was lost.", 42, WHITE, 4)]),
                button("Ok", (190, 70), (320, 104), "OK",
                       [call("ConnectionLostController", "ConnectionLostController", "hideDialog")], amin=(0.5, 0)),
                button("Quit", (-190, 70), (320, 104), "QUIT",
                       [call("ConnectionLostController", "ConnectionLostController", "closeApp")], kind="secondary",
                       amin=(0.5, 0))])],
            active=False)])

    fb = obj(FB, [{"type": "FacebookManager", "loginPanel": "Canvas/LoginPanel", "splashPanel": "Canvas/SplashPanel",
                   "statusText": "Canvas/SplashPanel/Status",
                   "loginCanvas": D + "/LoginDialog", "loginEmail": L + "/Email", "loginPassword": L + "/Password",
                   "loginInvalidEmailorPassword": L + "/Invalid",
                   "registerCanvas": D + "/RegisterDialog", "regiterEmail": R + "/Email", "registerPassword": R + "/Password",
                   "registerNickname": R + "/Nickname", "registerInvalidInput": R + "/Invalid",
                   "resetCanvas": D + "/ResetDialog", "resetPasswordEmail": X + "/Email",
                   "resetPasswordInformationText": X + "/Result", "resetCodeStep": X + "/CodeStep",
                   "resetCode": X + "/CodeStep/Code", "resetNewPassword": X + "/CodeStep/NewPassword",
                   "socialNotice": "Canvas/LoginPanel/SocialNotice"}])
    start = obj("StartScript", [{"type": "StartScriptController", "splashPanel": "Canvas/SplashPanel",
                                 "loginPanel": "Canvas/LoginPanel"}])
    return {"comment": "The login scene: the splash, the login panel and the e-mail login, registration and "
                       "password-reset dialogs; the online session starts here. Written by ui/scenes/make_scenes.py.",
            # the start-up: the web service client and the scene bundles first, then the session
            "objects": [CAMERA, AUDIO, obj("BIWebServiceCustom", [{"type": "BIWebServiceCustom"}]),
                        obj("BIRaiseEventManager", [{"type": "BIRaiseEventManager"}]),
                        obj(PF, [{"type": "PlayFabManager"}]), lost, canvas, dialogs, fb, start]}

def write(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")

K = sys.modules[__name__]

if __name__ == "__main__":
    write("assets/scenes/LoginSplash.json", login())
    write("assets/scenes/Menu.json", menu())
    write("assets/scenes/Winner.json", winner())
    write("assets/templates/notice_exit_gameplay_popup.json", exit_template())
    write("assets/templates/ad_video_panel.json", eco.ad_panel_template(K))
    write("assets/templates/purchase_confirm.json", eco.purchase_template(K))
    write("assets/templates/chat_pack.json", eco.chat_pack_template(K))
    write("assets/templates/chat_phrase.json", chat_phrase_template())
    write("assets/templates/friend_row.json", friends.friend_row(K))
