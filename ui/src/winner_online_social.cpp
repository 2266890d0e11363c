// The winner scene between two players: quick chat phrases (code 28), the
// rematch handshake (code 30) and the opponent's leave (code 29, or the room
// telling so). A rematch starts the table again in the same room at the same
// stake; the breaker's table sends its rack, which the other waits for.

#include <string>

#include "core/bi_web_service_custom.h"
#include "economy/chat_packs.h"
#include "economy/data_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "online/online_services.h"
#include "runtime/log.h"
#include "runtime/render/text.h"
#include "runtime/scene_document.h"
#include "runtime/ui/button.h"
#include "runtime/tween/animator.h"
#include "ui/scene_parts.h"
#include "ui/winner_controller_script.h"
#include "ui/winner_popups.h"

namespace {

using N = NameEventRaise;

// A null object, or one without an Animator, makes this a no-op, so callers pass scene references
// unchecked.
void play(rt::GameObject* o, const char* state) {
  if (auto* anim = o ? o->getComponent<rt::Animator>() : nullptr) anim->play(state);
}

// Clamps before the cast: a payoutCoins of -1 cast straight to unsigned would become
// 18446744073709551615, a stake nobody could cover. With 0 the gold checks in the rematch code
// turn nobody away.
std::uint64_t stake() {
  int p = GameManager::Instance().payoutCoins;
  return p > 0 ? static_cast<std::uint64_t>(p) : 0;
}

}  // namespace

// The handlers capture this, so removeEvents has to run before the controller goes away. In the
// game scene just the chat handler is registered; leave and rematch belong to the winner scene.
void WinnerControllerScript::RegisterEvent() {
  BIRaiseEventManager* channel = BIRaiseEventManager::Instance();
  if (!channel) return;
  channel->WinnerControllerScript = this;
  channel->RegisterEvent(N::ChatEventSync, [this](N, const proto::Content& c, int) {
    // Content is a variant; a chat event that carries something other than a string is dropped
    // without touching the bubble.
    if (const auto* text = std::get_if<std::string>(&c)) OnEventChatEventSync(*text);
    return true;
  });
  if (isGameScene) return;
  channel->RegisterEvent(N::ExitRoom, [this](N, const proto::Content&, int) {
    OnEventExitRoom();
    return true;
  });
  channel->RegisterEvent(N::RematchEvent, [this](N, const proto::Content&, int) {
    OnEventRematchEvent();
    return true;
  });
}

// Unregisters only while the channel still points at this controller. If another one has
// registered since, its handlers stay in place. The isGameScene test mirrors RegisterEvent, so
// codes this controller did not register there are left alone.
void WinnerControllerScript::removeEvents() {
  BIRaiseEventManager* channel = BIRaiseEventManager::Instance();
  if (!channel || channel->WinnerControllerScript != this) return;
  channel->RemoveEvent(N::ChatEventSync);
  if (!isGameScene) {
    channel->RemoveEvent(N::ExitRoom);
    channel->RemoveEvent(N::RematchEvent);
  }
  channel->WinnerControllerScript = nullptr;
}

// ---------------------------------------------------------------- quick chat

std::vector<std::string> WinnerControllerScript::QuickChatPhrases(const std::string& ownedChats) {
  std::vector<std::string> phrases = StaticStrings::chatMessages;
  const auto& packs = StaticStrings::chatMessagesExtended;
  for (std::size_t g = 0; g < packs.size(); ++g) {
    if (!ChatPackListHas(ownedChats, static_cast<std::int32_t>(g))) continue;
    phrases.insert(phrases.end(), packs[g].begin(), packs[g].end());
  }
  return phrases;
}

void WinnerControllerScript::buildQuickChat() {
  if (!ChatMessagesList) return;
  rt::Transform* under = &ChatMessagesList->transform();
  int n = 0;
  for (const std::string& phrase : QuickChatPhrases(GameManager::Instance().ownedChats)) {
    rt::GameObject* made = rt::instantiate(ChatMessageButtonPrefab, under);
    auto* button = made ? made->getComponent<rt::Button>() : nullptr;
    // Giving up here also skips the last line, so chatOpenButton is not switched on for a partly
    // built list.
    if (!button) {
      rt::log::error("quick chat: the phrase button {} cannot be made", ChatMessageButtonPrefab.name);
      return;
    }
    made->setName("Phrase" + std::to_string(n++));
    made->transform().setLocalScale({1, 1, 1});
    if (rt::Transform* label = made->transform().find("Label")) setText(label->gameObject().getComponent<rt::Text>(), phrase);
    // The phrase is captured by copy because the list it comes from ends with the loop, while the
    // button lives on.
    button->onClick.addListener([this, phrase] { SendMessageEvent(phrase); });
  }
  setActive(chatOpenButton, true);
}

void WinnerControllerScript::sendMessageButton() {
  setActive(_BGChatButton, true);
  setActive(ChatMessagesObject, true);
  play(ChatMessagesObject, "showMessagesDialog");
  messageDialogVisible = true;
}

void WinnerControllerScript::HideMessageDialog() {
  setActive(_BGChatButton, false);
  play(ChatMessagesObject, "hideMessageDialog");
  setActive(ChatMessagesObject, false);
  messageDialogVisible = false;
}

// Offline play skips the network but still shows the player's own bubble. Outside the game scene
// the bubble stays up; in it, a timer hides it.
void WinnerControllerScript::SendMessageEvent(std::string text) {
  rt::log::info("Button Clicked {}", text);
  rt::log::info("Raise {}", ToString(N::ChatEventSync));
  if (!GameManager::Instance().offlineMode) RaiseRoomEvent(N::ChatEventSync, text);
  HideMessageDialog();
  if (myMessageBubbleText) myMessageBubbleText->setText(text);
  setActive(myMessageBubble, true);
  if (!isGameScene) return;
  // Restarts the countdown: without the cancel, a second phrase sent shortly after the first would
  // be hidden by the first one's timer.
  cancelInvoke(&WinnerControllerScript::hideMyMessageBubble);
  invoke(&WinnerControllerScript::hideMyMessageBubble, kOwnBubbleSeconds);
}

void WinnerControllerScript::OnEventChatEventSync(const std::string& text) {
  rt::log::info("INDEX: {}", text);
  if (oppoMessageBubbleText) oppoMessageBubbleText->setText(text);
  setActive(oppoMessageBubble, true);
  if (!isGameScene) return;
  cancelInvoke(&WinnerControllerScript::hideOppoMessageBubble);
  invoke(&WinnerControllerScript::hideOppoMessageBubble, kOppoBubbleSeconds);
}

void WinnerControllerScript::hideMyMessageBubble() { setActive(myMessageBubble, false); }
void WinnerControllerScript::hideOppoMessageBubble() { setActive(oppoMessageBubble, false); }

// ---------------------------------------------------------------- rematch

void WinnerControllerScript::sendRematchRequest() {
  DataManager& profile = DataManager::Instance();
  // Gold is checked before anything is raised, so a player who cannot cover the stake never
  // commits the opponent to a rematch.
  if (profile.GoldHave() < stake()) {
    setActive(rematchButton, false);
    if (_NoticeWinnerPopup) {
      _NoticeWinnerPopup->UpdateText(StaticStrings::noEnoughGold, "NOTICE");
      _NoticeWinnerPopup->Show(true);
    }
    return;
  }
  if (opponentExitRoom || GameManager::Instance().playerDisconnected) {
    setActive(rematchButton, false);
    return;
  }
  rt::log::info("Send message");
  rt::log::info("Raise {}", ToString(N::RematchEvent));
  // Raised even when the opponent asked first: the other side, having sent its own request, starts
  // only when this event reaches it.
  RaiseRoomEvent(N::RematchEvent, std::int32_t{1});
  setActive(rematchButton, false);
  // Whichever half of the handshake comes second starts the match. If the opponent's request is
  // already here, start now; otherwise sentRematch lets OnEventRematchEvent start when it arrives.
  // If both press at once, each side has sentRematch set and starts on the other's event.
  if (rematchRequest) {
    startRematch();
    return;
  }
  sentRematch = true;
  if (myMessageBubbleText) myMessageBubbleText->setText(StaticStrings::IWantPlayAgain);
  setActive(myMessageBubble, true);
}

void WinnerControllerScript::OnEventRematchEvent() {
  if (opponentExitRoom) return;
  if (sentRematch) {
    startRematch();
    return;
  }
  // The request is remembered even when this player lacks the gold; only the bubble is held back,
  // and pressing the button then leads to the notice in sendRematchRequest.
  rematchRequest = true;
  if (DataManager::Instance().GoldHave() >= stake()) {
    if (oppoMessageBubbleText) oppoMessageBubbleText->setText(StaticStrings::IWantPlayAgain);
    setActive(oppoMessageBubble, true);
  }
}

// The refusal shown in the opponent's bubble is written locally; the event's content is not read.
void WinnerControllerScript::OnEventExitRoom() {
  opponentGone();
  if (oppoMessageBubbleText) oppoMessageBubbleText->setText(StaticStrings::cantPlayRightNow);
  setActive(oppoMessageBubble, true);
}

void WinnerControllerScript::opponentGone() {
  // for good: a rematch needs the opponent in the room
  setActive(rematchButton, false);
  opponentExitRoom = true;
  // Dropping the pending request keeps a later press from taking it for a live one.
  rematchRequest = false;
}

void WinnerControllerScript::startRematch() {
  GameManager& gm = GameManager::Instance();
  rt::log::info("rematch: both players asked; the table again at {}", gm.payoutCoins);
  canLeaveByEscape = false;
  gm.resetAllData();
  // the opponent's table comes up as in the first match, but no second
  // start message comes: its rematch is its start
  gm.opponentStartSeen = true;
  removeEvents();
  if (gm.roomOwner) {
    // the breaker's table sends its rack as it comes up
    BIWebServiceCustom::LoadScene(GameScene::Play);
    return;
  }
  // The other side must hold the rack before its table loads, so it waits in this scene.
  startCoroutine(_rematchWhenRackArrives());
}

rt::Routine WinnerControllerScript::_rematchWhenRackArrives() {
  GameManager& gm = GameManager::Instance();
  float waited = 0;
  // The wait is counted in nominal 0.1 second steps, not clock time, so slow frames can stretch it
  // past kRematchRackSeconds. A rack that is already in skips the loop altogether.
  while (!gm.receivedInitPositions && !opponentExitRoom && waited < kRematchRackSeconds) {
    co_await rt::WaitForSeconds{0.1f};
    waited += 0.1f;
  }
  // The rack is tested first, so one that arrived still opens the table even if the opponent was
  // marked as gone meanwhile.
  if (gm.receivedInitPositions) {
    BIWebServiceCustom::LoadScene(GameScene::Play);
    co_return;
  }
  rt::log::warn("rematch: the opponent's table never sent its rack; back to the menu");
  gm.playerDisconnected = true;
  loadMenuScene();
}
