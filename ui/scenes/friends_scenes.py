"""The menu's friends view, its row template and the invitation dialog, for
make_scenes.py. Every function takes the scene kit (make_scenes itself) as
`k`, so the helpers live in one place."""

FM = "FriendsMenu"

def friend_row(k):
    """One friend: picture, name, presence (a dot and a word), CHALLENGE and the remove button."""
    R = "FriendRow"
    return {"comment": "A row of the menu's friends view. Written by ui/scenes/make_scenes.py.",
            "objects": [k.obj(R, [k.rect(size=(1000, 116)), k.image("ui_panel", sliced=True),
                                {"type": "PlayFabFriendScript", "statusIndicator": R + "/Status/Indicator",
                                 "statusIndicatorText": R + "/Status/Text"}], [
                k.obj("FriendAvatar", [k.rect((0, 0.5), None, (0.5, 0.5), (64, 0), (76, 76)),
                                     k.image("avatar_default_male", aspect=True)]),
                k.obj("FriendName", [k.rect((0, 0.5), None, (0, 0.5), (130, 16), (430, 56)),
                                   k.text("", 40, k.WHITE, 3, True, False)]),
                k.obj("Status", [k.rect((0, 0.5), None, (0, 0.5), (130, -28), (300, 40))], [
                    k.obj("Indicator", [k.rect((0, 0.5), None, (0.5, 0.5), (14, 0), (26, 26)),
                                      k.image("ball_0_icon", color="#e63838", aspect=True)]),
                    k.obj("Text", [k.rect((0, 0.5), None, (0, 0.5), (36, 0), (240, 40)),
                                 k.text("Offline", 30, k.SOFT, 3, True, False)])]),
                k.button("InviteFriendButton", (-270, 0), (300, 88), "CHALLENGE", [], amin=(1, 0.5), label_size=34),
                k.icon_button("DeleteFriend", "ui_button_close", (-62, 0), (74, 80), [], amin=(1, 0.5))])]}

def friends_panel(k, lobby):
    """The friends view over the lobby: the list with its filter on the left, adding by id on the right."""
    P = "FriendsCanvas/" + FM
    F = P + "/Panel"
    list_area = k.obj("FriendsMask", [k.rect(pos=(-380, -110), size=(1040, 640)), k.image(color="#00000033", ray=True),
                                    {"type": "RectMask2D"},
                                    {"type": "ScrollRect", "content": F + "/FriendsMask/List", "horizontal": False,
                                     "movementType": 2}], [
        k.obj("List", [k.rect((0.5, 1), None, (0.5, 1), (0, 0), (1040, 640)),
                     {"type": "VerticalLayoutGroup", "spacing": 14, "padding": [20, 20, 20, 20], "childAlignment": 1,
                      "fitContent": True}]),
        k.obj("Empty", [k.rect(pos=(0, 0), size=(900, 200)),
                      k.text("No friends here yet. Add a friend with their player id.", 38, k.SOFT, 4)], active=False)])
    search = k.input_field(F + "/Side", "Filter", (0, -110), (700, 92), "Search your friends", label="SEARCH")
    search["components"][2]["onValueChanged"] = [k.call(P, "FacebookFriendsMenu", "FilterFriends")]
    side = k.obj("Side", [k.rect(pos=(560, -110), size=(700, 640))], [
        k.obj("OwnId", [k.rect((0.5, 1), None, (0.5, 1), (0, 0), (700, 90)), k.image("ui_panel", sliced=True, color="#0b1030")], [
            k.obj("Text", [k.stretch(14), k.text("Your player id:", 30, k.CYAN, 4, True, False)])]),
        k.input_field(F + "/Side", "AddField", (0, 140), (700, 92), "Your friend's player id", limit=64,
                    submit=[k.call(P, "FacebookFriendsMenu", "addFriendById")], label="ADD A FRIEND", text_size=30),
        k.button("Add", (0, 35), (360, 96), "ADD FRIEND", [k.call(P, "FacebookFriendsMenu", "addFriendById")], label_size=38),
        search,
        # shown as unavailable: there is no social network in this game
        k.obj("Social", [k.rect(pos=(0, -240), size=(700, 96)), k.image("ui_button_secondary", ray=True, color="#5c6178"),
                       {"type": "Button", "transition": 0,
                        "onClick": [k.call(P, "FacebookFriendsMenu", "importSocialFriends")]}], [
            k.obj("Label", [k.stretch(), k.text("SOCIAL FRIENDS", 36, "#a8adc2", 4, True, False)])]),
        k.obj("Status", [k.rect(pos=(0, -315), size=(760, 50)), k.text("", 30, k.GOLD, 4, True)])])
    confirm = k.obj("ConfirmDialog", [k.stretch()], [
        k.obj("Dim", [k.stretch(), k.image(color="#02041acc", ray=True)]),
        k.obj("Frame", [k.rect(size=(900, 500)), k.image("ui_popup_frame", ray=True, sliced=True)], [
            k.obj("Title", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -52), (740, 80)),
                          k.text("REMOVE FRIEND", 48, k.GOLD, 4, True, False, outline=2)]),
            k.obj("Message", [k.rect(pos=(0, 30), size=(760, 160)), k.text("", 42, k.WHITE, 4)]),
            k.button("Remove", (-190, 70), (320, 104), "REMOVE", [], kind="danger", amin=(0.5, 0)),
            k.button("Cancel", (190, 70), (320, 104), "CANCEL", [k.call(P, "FacebookFriendsMenu", "hideConfirmDialog")],
                   amin=(0.5, 0))])], active=False)
    panel = k.obj("Panel", [k.stretch()], [
        k.icon_button("Back", "ui_button_back", (80, -230), (96, 102), [k.call(P, "FacebookFriendsMenu", "hideFriends")],
                    amin=(0, 1)),
        k.obj("Title", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -230), (1200, 100)),
                      k.text("FRIENDS", 72, k.GOLD, 4, True, False, outline=3)]),
        list_area, side], active=False)
    menu = k.obj(FM, [k.stretch(), {"type": "FacebookFriendsMenu", "list": F + "/FriendsMask/List",
                                "friendPrefab": "templates/friend_row.json", "friendsMenu": F,
                                "mainMenu": lobby + "/MainPanel", "filterInputField": F + "/Side/Filter",
                                "scrollView": F + "/FriendsMask", "confirmDialog": P + "/ConfirmDialog",
                                "confirmDialogText": P + "/ConfirmDialog/Frame/Message",
                                "confirmDialogButton": P + "/ConfirmDialog/Frame/Remove",
                                "addFriendField": F + "/Side/AddField", "statusText": F + "/Side/Status",
                                "ownIdText": F + "/Side/OwnId/Text", "emptyText": F + "/FriendsMask/Empty",
                                # a challenge picks its table in the table lobby
                                "onChallenge": [k.call(lobby, "MainMenuManager", "ChangeLobby", 1)]}],
               [panel, confirm])
    return k.obj("FriendsCanvas", [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 4}], [menu])

def invitation_dialog(k):
    """A friend's challenge and its answers (PhotonChatListener)."""
    D = "InvitationCanvas/InvitationDialog"
    states = {"type": "Animator", "states": [
        {"name": "InvitationDialogShow", "tweens": [{"tween": "scale", "from": 0.6, "to": 1, "duration": 0.3, "ease": "outBack"}]},
        {"name": "InvitationDialogHide", "tweens": [{"tween": "scale", "to": 0, "duration": 0.2, "ease": "inBack"}]}]}
    panel = k.obj("Panel", [k.stretch()], [
        k.obj("Dim", [k.stretch(), k.image(color="#02041acc", ray=True)]),
        k.obj("Frame", [k.rect(size=(1000, 600)), k.image("ui_popup_frame", ray=True, sliced=True), states], [
            k.obj("Icon", [k.rect((0.5, 1), None, (0.5, 0.5), (-330, -60), (90, 90)), k.image("icon_friends", aspect=True)]),
            k.obj("Title", [k.rect((0.5, 1), None, (0.5, 0.5), (0, -60), (600, 80)),
                          k.text("CHALLENGE", 48, k.GOLD, 4, True, False, outline=2)]),
            k.obj("Message", [k.rect(pos=(0, 100), size=(860, 120)), k.text("", 44, k.WHITE, 4, True)]),
            k.obj("Table", [k.rect(pos=(0, 25), size=(700, 50)), k.text("", 34, k.SOFT, 4, True, False)]),
            k.obj("Stake", [k.rect(pos=(0, -50), size=(420, 80)), k.image("ui_panel", sliced=True, color="#0b1030")], [
                k.obj("Label", [k.rect((0, 0.5), None, (0, 0.5), (24, 0), (150, 60)), k.text("STAKE", 30, k.SOFT, 3, True, False)]),
                k.obj("Coin", [k.rect((0, 0.5), None, (0.5, 0.5), (200, 0), (60, 60)), k.image("coin", aspect=True)]),
                k.obj("Amount", [k.rect((0, 0.5), None, (0, 0.5), (240, 0), (170, 60)), k.text("0", 44, k.GOLD, 3, True, False)])]),
            k.button("Accept", (190, 70), (320, 104), "ACCEPT", [k.call(D, "PhotonChatListener", "hideDialog", "accepted")],
                   amin=(0.5, 0)),
            k.button("Reject", (-190, 70), (320, 104), "REJECT", [k.call(D, "PhotonChatListener", "hideDialog", "rejected")],
                   kind="secondary", amin=(0.5, 0)),
            k.button("Ok", (0, 70), (320, 104), "OK", [k.call(D, "PhotonChatListener", "hideDialog", "ok")], amin=(0.5, 0))])],
        active=False)
    F = D + "/Panel/Frame"
    dialog = k.obj("InvitationDialog", [k.stretch(), {"type": "PhotonChatListener", "animator": F, "text": F + "/Message",
                                                  "okButton": F + "/Ok", "rejectButton": F + "/Reject",
                                                  "acceptButton": F + "/Accept", "payoutCoinsText": F + "/Stake/Amount",
                                                  "tableText": F + "/Table",
                                                  "tableNames": [room for room, _, _ in k.ROOMS],
                                                  "friendsCanvas": "FriendsCanvas/" + FM + "/Panel",
                                                  "menuCanvas": "Canvas/Lobby/MainPanel",
                                                  "gameTitle": "Canvas/Lobby/MainPanel/Title",
                                                  "panel": D + "/Panel"}], [panel])
    return k.obj("InvitationCanvas", [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 20}], [dialog])
