#include "online/control_avatars.h"

#include <algorithm>
#include <numeric>

#include "economy/data_manager.h"
#include "economy/profile_access.h"
#include "economy/gold_format.h"
#include "match/bot_info.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "online/online_services.h"
#include "online/playfab_manager.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/input/input.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/time.h"
#include "runtime/tween/animator.h"
#include "runtime/tween/tween.h"
#include "runtime/ui/rect_transform.h"
#include "ui/delay_time_manager.h"

Notification<> ControlAvatars::OnMatchingClosed;

namespace {

constexpr const char* kEscapePress = "ESCAPE_PRESS";
constexpr float kEscapeSeconds = 0.6f;
constexpr rt::Color kNoticeYellow{1, 1, 0, 1};

PlayFabManager* session() { return GameManager::Instance().playfabManager; }

void setActive(rt::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

void setX(rt::GameObject* o, float x) {
  if (!o) return;
  rt::Vec3 p = o->transform().localPosition();
  o->transform().setLocalPosition({x, p.y, p.z});
}

void setY(rt::GameObject* o, float y) {
  if (!o) return;
  rt::Vec3 p = o->transform().localPosition();
  o->transform().setLocalPosition({p.x, y, p.z});
}

float yOf(rt::GameObject* o) { return o ? o->transform().localPosition().y : 0; }

void setAlpha(rt::Graphic* g, float a) {
  if (!g) return;
  rt::Color c = g->color();
  c.a = a;
  g->setColor(c);
}

void play(rt::GameObject* o, const char* state) {
  if (!o) return;
  if (auto* a = o->getComponent<rt::Animator>()) a->play(state, true);
}

void setText(rt::Text* t, const std::string& s) {
  if (t) t->setText(s);
}

std::string goldText(std::int64_t gold) { return GoldFormatUtils::GoldFormat(static_cast<std::uint64_t>(std::max<std::int64_t>(gold, 0))); }

}  // namespace

// ---------------------------------------------------------------- set-up

void ControlAvatars::start() {
  GameManager::Instance().controlAvatars = this;
  challengeSub_ = PlayFabManager::OnChallengeMatch.Subscribe([this](const std::string& room) { startChallengeMatch(room); });
  speed1 = speed;
  if (audioSources.empty()) audioSources = gameObject().getComponents<rt::AudioSource>();
  // the column: every tile a different picture, one tile above the other
  std::vector<int> order(sprites.size());
  std::iota(order.begin(), order.end(), 0);
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[static_cast<std::size_t>(rt::Random::range(0, static_cast<int>(i)))]);
  if (!avatars.empty() && avatars.front()) {
    if (auto* rect = avatars.front()->getComponent<rt::RectTransform>()) {
      tileHeight_ = rect->size().y * avatars.front()->transform().localScale().y;
    }
  }
  for (std::size_t i = 0; i < avatars.size(); ++i) {
    if (!avatars[i]) continue;
    if (!order.empty()) setTileSprite(avatars[i], sprites[static_cast<std::size_t>(order[i % order.size()])]);
    setY(avatars[i], tileHeight_ * static_cast<float>(i));
    lastAvatar = avatars[i];
  }
  built_ = true;
}

void ControlAvatars::onDestroy() {
  PlayFabManager::OnChallengeMatch.Unsubscribe(challengeSub_);
  GameManager& gm = GameManager::Instance();
  if (gm.controlAvatars == this) gm.controlAvatars = nullptr;
}

void ControlAvatars::setTileSprite(rt::GameObject* tile, const rt::AssetRef& sprite) {
  if (auto* image = tile ? tile->getComponent<rt::Image>() : nullptr) image->sprite = sprite;
}

rt::AssetRef ControlAvatars::tileSprite(rt::GameObject* tile) const {
  auto* image = tile ? tile->getComponent<rt::Image>() : nullptr;
  return image ? image->sprite : rt::AssetRef{};
}

void ControlAvatars::playSound(std::size_t index) {
  if (index < audioSources.size() && audioSources[index]) audioSources[index]->play();
}

bool ControlAvatars::shown() const { return matchPlayersCanvas && matchPlayersCanvas->activeInHierarchy(); }

bool ControlAvatars::coinsRunning() const { return GameManager::Instance().readyToAnimateCoins; }

void ControlAvatars::setFoundPlayer(bool found) {
  _foundPlayer = found;
  if (found) {
    cancelInvoke(&ControlAvatars::_LeftRoom);
    cancelInvoke(&ControlAvatars::_CountDownTimeOut);
    cancelInvoke(&ControlAvatars::meetCheck);
  }
}

// ---------------------------------------------------------------- the search

void ControlAvatars::startQuickMatch() {
  openScreen();
  challenge_ = false;
  if (rt::GameObject* back = GameManager::Instance().backButtonMatchPlayers) back->setActive(true);
  if (PlayFabManager* s = session()) s->JoinRoomAndStartGame();
}

void ControlAvatars::startChallengeMatch(const std::string& room) {
  GameManager& gm = GameManager::Instance();
  gm.setIsTurnCallPocket(false);
  gm.calledPocket = true;
  SeatProfilePlayer();
  openScreen();
  challenge_ = true;
  // a challenge meets in its own room: no older room to move to, no way back
  cancelInvoke(&ControlAvatars::meetCheck);
  if (rt::GameObject* back = gm.backButtonMatchPlayers) back->setActive(false);
  setActive(cancelGameButton, false);
  if (PlayFabManager* s = session()) s->JoinChallengeRoom(room);
}

void ControlAvatars::openScreen() {
  GameManager& gm = GameManager::Instance();
  if (rt::GameObject* me = gm.matchPlayerObject) {
    if (auto* data = me->getComponent<SetMyData>()) {
      data->controlAvatars = this;
      data->MatchPlayer();
    } else {
      reset();
    }
  } else {
    reset();
  }
}

void ControlAvatars::reset() {
  GameManager& gm = GameManager::Instance();
  cancelInvoke();
  stopAllCoroutines();
  opponentActive = true;
  hideLongTimeMessage();
  hideMessageBubble();
  DataManager::Instance().AvatarOpponentUsing(-1);
  invoke(&ControlAvatars::showLongTimeMessage, kLongWaitSeconds);
  invoke(&ControlAvatars::_LeftRoom, kLeaveRoomSeconds);
  invoke(&ControlAvatars::_CountDownTimeOut, kComputerSeatSeconds);
  invokeRepeating(&ControlAvatars::meetCheck, kMeetCheckSeconds, kMeetCheckSeconds);
  if (net::RoomClient* room = OnlineServices::Instance().room(); room && room->connected())
    room->setBackgroundTimeout(backgroundTimeout);

  if (_noticeText) _noticeText->setColor(kNoticeYellow);
  setX(rightCoins, rightCoinsPos);
  setX(leftcoins, leftCoinsPos);
  setY(centerCoins, centerCoinsPos);
  setX(AvatarFrameMy, avatrLeftPos);
  setX(AvatarFrameOpponent, avatarRightPos);
  setY(vsText, vsTextpos);
  setAlpha(myCoinImage, 1);
  setAlpha(oppontentCoinImage, 1);
  speed1 = speed;
  setText(opponentNameText, "");
  startedGame = false;
  _foundPlayer = false;
  playerRejected = false;
  _playOffline = false;
  changedAvatar = false;
  gm.playerDisconnected = false;
  gm.opponentDisconnected = false;
  if (OpponentAvatar) {
    setTileSprite(OpponentAvatar, restoreSprite);
    OpponentAvatar = nullptr;
  }
  for (std::size_t i = 0; i < avatars.size(); ++i) {
    setActive(avatars[i], true);
    if (built_) setY(avatars[i], tileHeight_ * static_cast<float>(i));
    lastAvatar = avatars[i];
  }
  setActive(leftcoins, true);
  setActive(rightCoins, true);
  setActive(cantPlayNowOppo, false);
  setActive(cancelGameButton, true);
  setActive(matchPlayersCanvas, true);
  gm.readyToAnimateCoins = false;
  play(AvatarFrameMy, "MySelector");
  play(AvatarFrameOpponent, "OpponentSelector");
  setText(myPayoutCoins, goldText(gm.payoutCoins));
  setText(oppontentPayoutCoins, goldText(gm.payoutCoins));
  setText(centerPayoutCoins, "0");
  if (PlayFabManager* s = session()) s->imReady = false;
}

void ControlAvatars::_LeftRoom() {
  // nobody joins any more: the computer is about to take the seat
  if (PlayFabManager* s = session()) s->leaveRoom();
  if (net::RoomClient* room = OnlineServices::Instance().room(); room && room->connected()) room->setBackgroundTimeout(0);
}

void ControlAvatars::meetCheck() {
  if (PlayFabManager* s = session(); s && !_foundPlayer && shown()) s->lookForOlderRoom();
}

void ControlAvatars::_CountDownTimeOut() {
  if (_foundPlayer) return;
  GameManager& gm = GameManager::Instance();
  _playOffline = true;
  setFoundPlayer(true);
  const auto& bots = BotInfo::NameAndSex();
  int index = bots.empty() ? 0 : rt::Random::range(0, static_cast<int>(bots.size()));
  StaticStrings::offlineModePlayer2Index = index;
  const BotEntry* bot = bots.empty() ? nullptr : &bots[static_cast<std::size_t>(index)];
  gm.setNameOpponent(bot ? bot->name : std::string("Guest453678"));
  const auto& pictures = bot && bot->sex == Sex::Female ? BotInfo::ListSpriteFemale : BotInfo::ListSpriteMale;
  int picture = pictures[static_cast<std::size_t>(rt::Random::range(0, static_cast<int>(pictures.size())))];
  gm.avatarOpponent = static_cast<std::size_t>(picture) < sprites.size() ? sprites[static_cast<std::size_t>(picture)] : rt::AssetRef{};
  playerRejected = true;  // not read on this path
  BotInfo::SeatComputerCue(gm.RoomName());
  rt::log::info("matchmaking: nobody came; {} takes the seat", gm.nameOpponent());
}

void ControlAvatars::showLongTimeMessage() {
  if (!_foundPlayer && shown()) setActive(longTimeMessage, true);
}

void ControlAvatars::hideLongTimeMessage() { setActive(longTimeMessage, false); }

void ControlAvatars::hideMessageBubble() {
  if (!messageBubble) return;
  if (auto* a = messageBubble->getComponent<rt::Animator>(); a && messageBubble->activeSelf()) a->play("HideBubble", true);
  else messageBubble->setActive(false);
}

// ---------------------------------------------------------------- the column

void ControlAvatars::update() {
  if (!shown() || startedGame || !built_) return;
  if (_foundPlayer) {
    if (speed1 > 3) speed1 -= speed / 200;
    if (!changedAvatar && speed1 < 0.7f * speed) {
      changedAvatar = true;
      OpponentAvatar = lastAvatar;
      restoreSprite = tileSprite(OpponentAvatar);
      if (_noticeText && _noticeText->color().a >= 1) rt::Tween::fade(*_noticeText, 0, 1.0f).link(*this);
      GameManager& gm = GameManager::Instance();
      if (!_playOffline) {
        cancelInvoke(&ControlAvatars::_LeftRoom);
        cancelInvoke(&ControlAvatars::_CountDownTimeOut);
        int n = DataManager::Instance().AvatarOpponentUsing();
        gm.avatarOpponent = n >= 1 && static_cast<std::size_t>(n - 1) < sprites.size()
                                ? sprites[static_cast<std::size_t>(n - 1)]
                                : noAvatarSprite;
      }
      setTileSprite(OpponentAvatar, gm.avatarOpponent.empty() ? noAvatarSprite : gm.avatarOpponent);
    }
    if (speed1 <= 0) speed1 = speed / 100;
    if (changedAvatar && OpponentAvatar && yOf(OpponentAvatar) <= 0) {
      reveal();
      return;
    }
  }
  stepColumn();
}

void ControlAvatars::stepColumn() {
  for (std::size_t i = 0; i < avatars.size(); ++i) {
    rt::GameObject* tile = avatars[i];
    if (!tile) continue;
    float y = yOf(tile) - speed1;
    if (y < -200 && tile != OpponentAvatar) {
      y = yOf(lastAvatar) + tileHeight_ - (i == 0 ? speed1 : 0);
      lastAvatar = tile;
      playSound(0);
    }
    setY(tile, y);
  }
}

void ControlAvatars::reveal() {
  GameManager& gm = GameManager::Instance();
  speed1 = 0;
  for (rt::GameObject* tile : avatars) setActive(tile, false);
  playSound(1);
  setY(OpponentAvatar, 0);
  setActive(OpponentAvatar, true);
  setText(opponentNameText, gm.nameOpponent());
  startedGame = true;
  setActive(cancelGameButton, false);
  if (_playOffline) {
    playPotAnimations();
    gm.offlineMode = true;
    startCoroutine(countDownCoins(gm.payoutCoins));
  } else {
    PlayFabManager* s = session();
    if (!s || s->playersInRoom() < 2 || playerRejected) {
      playerDisconnected();
    } else {
      playPotAnimations();
      startCoroutine(countDownCoins(gm.payoutCoins));
    }
  }
  gm.readyToAnimateCoins = true;
}

void ControlAvatars::playPotAnimations() {
  for (rt::Graphic* g : {static_cast<rt::Graphic*>(myCoinImage), static_cast<rt::Graphic*>(oppontentCoinImage),
                         static_cast<rt::Graphic*>(myPayoutCoins), static_cast<rt::Graphic*>(oppontentPayoutCoins)})
    setAlpha(g, 1);
  setText(centerPayoutCoins, "0");
  play(AvatarFrameMy, "MySelectorMoveOut");
  play(AvatarFrameOpponent, "OpponentFrameMoveOut");
  play(vsText, "VsTextAnim");
  play(centerCoins, "CoinsCenter");
  play(leftcoins, "OppontentCoins");
  play(rightCoins, "MyCoinsA");
}

rt::Routine ControlAvatars::countDownCoins(int count) {
  co_await rt::WaitForSeconds{2.0f};
  playSound(2);
  int step = count / 50;
  int remaining = count;
  int pot = 0;
  for (int i = 0; i < 50; ++i) {
    for (rt::Graphic* g : {static_cast<rt::Graphic*>(myPayoutCoins), static_cast<rt::Graphic*>(oppontentPayoutCoins),
                           static_cast<rt::Graphic*>(myCoinImage), static_cast<rt::Graphic*>(oppontentCoinImage)})
      if (g) setAlpha(g, std::max(0.0f, g->color().a - 0.02f));
    remaining -= step;
    pot += 2 * step;
    setText(myPayoutCoins, goldText(remaining));
    setText(oppontentPayoutCoins, goldText(remaining));
    setText(centerPayoutCoins, goldText(pot));
    if (remaining > 0) co_await rt::WaitForSeconds{0.04f};
  }
  setText(centerPayoutCoins, goldText(pot));
  rt::Image* left = leftcoins ? leftcoins->getComponent<rt::Image>() : nullptr;
  rt::Image* right = rightCoins ? rightCoins->getComponent<rt::Image>() : nullptr;
  for (float a = 0.95f; a > 0; a -= 0.05f) {
    if (left) left->setColor({1, 1, 1, a});
    setAlpha(right, a);
    co_await rt::WaitForSeconds{0.01f};
  }
  co_await rt::WaitForSeconds{1.0f};
  startGame();
}

// ---------------------------------------------------------------- the start

void ControlAvatars::startGame() {
  GameManager& gm = GameManager::Instance();
  PlayFabManager* s = session();
  if (s) s->imReady = true;
  if (!gm.offlineMode) {
    RaiseRoomEvent(NameEventRaise::CueInfoSync, std::to_string(gm.cueIndex) + "-" + std::to_string(gm.cueTime));
  }
  if (_playOffline) {
    gm.offlineMode = true;
    gm.roomOwner = true;
    gm.setGameMode(GameMode::_8Ball);
    StaticStrings::offlineModePlayer1Name = gm.nameMy();
    // the stake goes into the pot now; the winner scene pays the pot
    DataManager& profile = DataManager::Instance();
    profile.SubGold(static_cast<std::uint64_t>(std::max(gm.payoutCoins, 0)));
    if (s) s->updateCoinRequest();
    gm.payoutCoins *= 2;
    gm.setIsTurnCallPocket(false);
    gm.calledPocket = true;
    rt::log::info("matchmaking: {} against the computer ({}), the pot {}", gm.nameMy(), gm.nameOpponent(), gm.payoutCoins);
    gameObject().engine().loadScene(gameScene);
    return;
  }
  if (!s || s->playersInRoom() <= 1) {
    playerDisconnected();
    return;
  }
  // waitAndStartGame of the session starts the match once the opponent's cue
  // (and on the joiner's side the rack) is here; an opponent who never sends
  // it is taken as gone
  startCoroutine(waitForPeer());
}

rt::Routine ControlAvatars::waitForPeer() {
  co_await rt::WaitForSeconds{kPeerStartSeconds};
  if (shown() && gameObject().engine().activeSceneName() != gameScene) {
    rt::log::warn("matchmaking: the opponent never started; the search goes on");
    playerDisconnected();
  }
}

void ControlAvatars::playerDisconnected() {
  stopAllCoroutines();
  cancelInvoke();
  setActive(leftcoins, false);
  setActive(rightCoins, false);
  setActive(cantPlayNowOppo, true);
  if (PlayFabManager* s = session()) {
    s->leaveRoom();
    s->imReady = false;
    s->opponentReady = false;
  }
  // the player came to play: after the notice the search goes on
  invoke(&ControlAvatars::searchAgain, kSearchAgainSeconds);
}

void ControlAvatars::searchAgain() {
  if (!shown()) return;
  if (challenge_) {
    // a challenge is with one friend only: it ends here
    rt::log::info("challenge: the friend is gone; back to the menu");
    closeScreen();
    return;
  }
  rt::log::info("matchmaking: the opponent is gone; searching again");
  startQuickMatch();
}

void ControlAvatars::cancelMatching() {
  setActive(cancelGameButton, false);
  invoke(&ControlAvatars::cancelGameInvoke, 0.5f);
}

void ControlAvatars::cancelGameInvoke() {
  PlayFabManager* s = session();
  int others = s ? std::max(0, s->playersInRoom() - 1) : 0;
  rt::log::info("Length: {}", others);
  if (_foundPlayer || others > 0) {
    // a player has just joined: the match goes on
    setActive(cancelGameButton, !startedGame);
    return;
  }
  closeScreen();
}

void ControlAvatars::closeScreen() {
  PlayFabManager* s = session();
  cancelInvoke();
  stopAllCoroutines();
  if (s) s->leaveRoom();
  setActive(matchPlayersCanvas, false);
  if (net::RoomClient* room = OnlineServices::Instance().room(); room && room->connected()) room->setBackgroundTimeout(0);
  rt::log::info("Timeout 2");
  if (s) s->imReady = false;
  challenge_ = false;
  OnMatchingClosed.Raise();
}

// ---------------------------------------------------------------- the opponent away

void ControlAvatars::onApplicationPause(bool paused) {
  if (!shown()) return;
  RaiseRoomEvent(paused ? NameEventRaise::DisconnectAndWaitFindPlayer : NameEventRaise::ReconnectFindPlayer, std::int32_t{1});
  if (net::RoomClient* room = OnlineServices::Instance().room()) room->flush();
  if (paused) rt::log::info("Application pause");
  else rt::log::info("Application resume");
}

void ControlAvatars::opponentPaused() {
  waitingOpponentTime = StaticStrings::photonDisconnectTimeout;
  opponentActive = false;
  setText(messageBubbleText, StaticStrings::waitingForOpponent + " " + std::to_string(static_cast<int>(waitingOpponentTime)));
  if (messageBubble) {
    messageBubble->setActive(true);
    play(messageBubble, "ShowBubble");
  }
  startCoroutine(updateMessageBubbleText());
}

void ControlAvatars::opponentResumed() {
  cancelInvoke(&ControlAvatars::showLongTimeMessage);
  opponentActive = true;
  hideMessageBubble();
}

rt::Routine ControlAvatars::updateMessageBubbleText() {
  for (;;) {
    co_await rt::WaitForSeconds{2.0f};
    waitingOpponentTime -= 1;
    GameManager& gm = GameManager::Instance();
    if (!gm.opponentDisconnected)
      setText(messageBubbleText, StaticStrings::waitingForOpponent + " " + std::to_string(static_cast<int>(waitingOpponentTime)));
    if (!(waitingOpponentTime > 0 && !opponentActive && !gm.opponentDisconnected)) co_return;
  }
}

// ---------------------------------------------------------------- SetMyData

void SetMyData::MatchPlayer() {
  GameManager& gm = GameManager::Instance();
  if (nameText) nameText->setText(gm.nameMy());
  if (avatarImage && !gm.avatarMy.empty()) avatarImage->sprite = gm.avatarMy;
  if (!controlAvatars) controlAvatars = gm.controlAvatars;
  if (controlAvatars) controlAvatars->reset();
}

void SetMyData::update() {
  if (!controlAvatars || !controlAvatars->shown() || !rt::Input::backPressed()) return;
  if (DelayTimeManager::IsCanPress(kEscapePress, kEscapeSeconds)) controlAvatars->cancelMatching();
}
