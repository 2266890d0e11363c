#include "ui/winner_controller_script.h"

#include <cmath>

#include "core/bi_web_service_custom.h"
#include "economy/ads_controller.h"
#include "economy/data_manager.h"
#include "economy/gold_format.h"
#include "match/bot_info.h"
#include "match/cue_controller.h"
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
#include "runtime/tween/animator.h"
#include "ui/audio_controller.h"
#include "ui/delay_time_manager.h"
#include "ui/extra_reward.h"
#include "ui/scene_parts.h"
#include "ui/winner_popups.h"

namespace {

constexpr const char* kEscapePress = "ESCAPE_PRESS";
constexpr const char* kWinnerAnimation = "WinnerOpponentAnimation";

}  // namespace

std::uint64_t WinnerControllerScript::OfflineBonus(std::uint64_t payout, int cueBonus) {
  if (cueBonus <= 0) return 0;
  return static_cast<std::uint64_t>(cueBonus) * (payout / 2) / 100;
}

void WinnerControllerScript::awake() {
  cueC = {NameCue::Wooden};
  cueB = {NameCue::Blue};
  cueA = {NameCue::Noble};
  cueS = {NameCue::GreenMagic};
  if (!isGameScene) _initMoreReward();
  setActive(shareButton, false);
  if (_moreRewardButton) {
    GameManager& gm = GameManager::Instance();
    // the settled outcome as it is: the rules' iWon would turn a win with a
    // foul in its last shot (an opponent gone mid-shot) into a loss
    bool won = gm.offlineMode ? gm.PlayerWon == Player::_1 : gm.rawWon() && !gm.rawLost();
    setActive(_moreRewardButton, won);
    setActive(_bonusObject, won);
    setActive(_moreRewardInfoButton, false);
    setActive(_oppoBonusObject, false);
  }
  setActive(_BGChatButton, false);
  setActive(ChatMessagesObject, false);
  setActive(chatOpenButton, false);
  setActive(myMessageBubble, false);
  setActive(oppoMessageBubble, false);
}

void WinnerControllerScript::_initMoreReward() {
  if (auto reward = DrawExtraReward(GameManager::Instance().RoomName())) {
    goldReward = reward->gold;
    gemReward = reward->gems;
    rank = reward->rank;
    const std::vector<NameCue>* list = &cueC;
    if (rank == RankCue::B) list = &cueB;
    if (rank == RankCue::A) list = &cueA;
    if (rank == RankCue::S) list = &cueS;
    nameCueReward = (*list)[static_cast<std::size_t>(rt::Random::range(0, static_cast<int>(list->size())))];
  }
  if (_MoreInfoPopup) _MoreInfoPopup->UpdateInfo(goldReward, gemReward, 1, rank);
}

void WinnerControllerScript::onEnable() {
  RegisterEvent();
  videoSub_.Join(AdsController::EventMoreRewardComplete, [this](bool watched) { RewardAfterVideoAds(watched); });
  opponentLeftSub_.Join(BIRaiseEventManager::OnOpponentLeft, [this] { opponentGone(); });
}

void WinnerControllerScript::onDisable() {
  videoSub_.Leave();
  opponentLeftSub_.Leave();
  removeEvents();
}

void WinnerControllerScript::onDestroy() { removeEvents(); }

void WinnerControllerScript::start() {
  if (audioSources.empty()) audioSources = gameObject().getComponents<rt::AudioSource>();
  startCoroutine(_goldFrameRotate());
  GameManager& gm = GameManager::Instance();
  if (gm.offlineMode) {
    _StartOffline();
  } else {
    _StartOnline();
    buildQuickChat();
  }
  canLeaveByEscape = true;
  DataGameManager::Instance().setShowGiftPopup(DataManager::Instance().GoldHave() <= kGiftGoldAtMost);
}

void WinnerControllerScript::playOn(rt::GameObject* panel) {
  if (!panel) return;
  if (auto* animator = panel->getComponent<rt::Animator>()) animator->play(kWinnerAnimation, true);
}

void WinnerControllerScript::playSound(std::size_t index) {
  if (index < audioSources.size() && audioSources[index]) audioSources[index]->play();
}

void WinnerControllerScript::_StartOffline() {
  if (isGameScene || !rematchButton) return;
  GameManager& gm = GameManager::Instance();
  DataManager& profile = DataManager::Instance();
  std::uint64_t payout = gm.payoutCoins > 0 ? static_cast<std::uint64_t>(gm.payoutCoins) : 0;

  setActive(rematchButton, false);
  setActive(shareButton, false);
  setText(_myGoldText, GoldFormatUtils::GoldFormat(profile.GoldHave()));

  auto k = static_cast<std::uint64_t>(rt::Random::range(kBotGoldStakesMin, kBotGoldStakesMax));
  _GoldOfBot = k * payout;
  setText(_oppoGoldText, GoldFormatUtils::GoldFormat(_GoldOfBot));

  std::uint64_t bonus = OfflineBonus(payout, gm.cueBonus);
  bool computerWon = gm.PlayerWon == Player::_2;
  if (computerWon) {
    playOn(opponentObject);
    playSound(1);
  } else {
    playOn(myObject);
    playSound(0);
    profile.IncreaseMatchWon();
    profile.AddGoldShowRatingPopup(payout / 2);
    profile.AddGold(payout + bonus);
  }

  if (myImage && !gm.avatarMy.empty()) myImage->sprite = gm.avatarMy;
  if (oppoImage) {
    if (!gm.avatarOpponent.empty()) {
      oppoImage->sprite = gm.avatarOpponent;
    } else {
      const auto& bots = BotInfo::NameAndSex();
      int i = StaticStrings::offlineModePlayer2Index;
      if (i >= 0 && static_cast<std::size_t>(i) < bots.size()) {
        const rt::AssetRef& picture = _defaultAvatars[static_cast<std::size_t>(bots[static_cast<std::size_t>(i)].sex) % 2];
        if (!picture.empty()) oppoImage->sprite = picture;
      }
    }
  }
  setText(myName, StaticStrings::offlineModePlayer1Name);
  setText(oppoText, StaticStrings::offlineModePlayer2Name);
  setText(prizeText, GoldFormatUtils::GoldFormat(payout));
  setText(_goldBonusText, std::to_string(bonus));
  setText(_oppoGoldBonusText, std::to_string(bonus));

  startCoroutine(_EffectGold(prizeText, payout, 0, 0));
  if (computerWon) {
    startCoroutine(_EffectGold(_oppoGoldText, _GoldOfBot, _GoldOfBot + payout, 0));
  } else {
    std::uint64_t gold = profile.GoldHave();
    startCoroutine(_EffectGold(_myGoldText, gold >= payout ? gold - payout : 0, gold, 0));
  }
}

std::uint64_t WinnerControllerScript::OnlinePrize(std::uint64_t payout, bool opponentStakeTaken) {
  return opponentStakeTaken ? 2 * payout : payout;
}

std::uint64_t WinnerControllerScript::OnlineBonus(std::uint64_t payout, int cueBonus, bool opponentStakeTaken) {
  if (cueBonus <= 0 || !opponentStakeTaken) return 0;
  return payout * static_cast<std::uint64_t>(cueBonus) / 100;
}

void WinnerControllerScript::_StartOnline() {
  if (isGameScene) return;
  GameManager& gm = GameManager::Instance();
  DataManager& profile = DataManager::Instance();
  if (net::RoomClient* room = OnlineServices::Instance().room(); room && room->connected()) room->setBackgroundTimeout(0);
  setActive(shareButton, false);
  rematchRequest = false;
  sentRematch = false;
  std::uint64_t payout = gm.payoutCoins > 0 ? static_cast<std::uint64_t>(gm.payoutCoins) : 0;
  // The pot holds what was staked: both stakes once the opponent's table took
  // its own, else only this player's (an opponent gone before that paid nothing in)
  std::uint64_t prize = OnlinePrize(payout, gm.opponentStakeTaken);
  std::uint64_t bonus = OnlineBonus(payout, gm.cueBonus, gm.opponentStakeTaken);
  bool won = gm.rawWon() && !gm.rawLost();
  if (won) {
    playOn(myObject);
    playSound(0);
    profile.IncreaseMatchWon();
    profile.AddGoldShowRatingPopup(prize);
    profile.AddGold(prize + bonus);
  } else {
    std::uint64_t oppoBonus = payout * static_cast<std::uint64_t>(std::max(gm.opponentCueBonus, 0)) / 100;
    gm.coinsCountOpponent += static_cast<int>(std::min<std::uint64_t>(oppoBonus, 1u << 30));
    playOn(opponentObject);
    playSound(1);
  }
  rt::log::info("winner scene: {} the online match; the prize {} and the bonus {}", won ? "won" : "lost", prize, bonus);
  // a rematch needs both players still here and both stakes
  bool rematch = profile.GoldHave() >= payout && !gm.playerDisconnected && !gm.opponentDisconnected && !opponentExitRoom &&
                 gm.coinsCountOpponent >= static_cast<int>(payout);
  setActive(rematchButton, rematch);
  if (myImage && !gm.avatarMy.empty()) myImage->sprite = gm.avatarMy;
  if (oppoImage && !gm.avatarOpponent.empty()) oppoImage->sprite = gm.avatarOpponent;
  setText(myName, gm.nameMy());
  setText(oppoText, gm.nameOpponent());
  setText(_myGoldText, GoldFormatUtils::GoldFormat(profile.GoldHave()));
  _GoldOfBot = static_cast<std::uint64_t>(std::max(gm.coinsCountOpponent, 0));
  setText(_oppoGoldText, GoldFormatUtils::GoldFormat(_GoldOfBot));
  setText(prizeText, GoldFormatUtils::GoldFormat(prize));
  setText(_goldBonusText, std::to_string(bonus));
  setText(_oppoGoldBonusText, std::to_string(bonus));
  startCoroutine(_EffectGold(prizeText, prize, 0, 0));
  if (won) {
    std::uint64_t gold = profile.GoldHave();
    startCoroutine(_EffectGold(_myGoldText, gold >= prize ? gold - prize : 0, gold, 0));
  } else {
    startCoroutine(_EffectGold(_oppoGoldText, _GoldOfBot, _GoldOfBot + prize, 0));
  }
}

rt::Routine WinnerControllerScript::_EffectGold(rt::Text* text, std::uint64_t goldNow, std::uint64_t goldLater,
                                               float timeWait) {
  co_await rt::WaitForSeconds{timeWait + 1.0f};
  std::uint64_t distance = goldLater > goldNow ? goldLater - goldNow : goldNow - goldLater;
  std::uint64_t step = distance / kCountSteps;
  for (int i = 1; i <= kCountSteps; ++i) {
    goldNow = goldLater > goldNow ? goldNow + step : goldNow - step;
    // the last update lands exactly on the new amount
    if (i == kCountSteps) goldNow = goldLater;
    setText(text, GoldFormatUtils::GoldFormat(goldNow));
    if (i < kCountSteps) co_await rt::WaitForSeconds{kCountStepSeconds};
  }
}

rt::Routine WinnerControllerScript::_goldFrameRotate() {
  if (!_myGoldFrame || !_oppoGoldFrame) co_return;
  float z = -kFrameStepDegrees;
  while (true) {
    for (rt::GameObject* frame : {_myGoldFrame, _oppoGoldFrame}) {
      frame->transform().setLocalRotation(rt::Quat::euler(0, 0, z));
    }
    z -= kFrameStepDegrees;
    // keep the angle small so it never loses precision over a long stay
    if (z <= -360.0f) z += 360.0f;
    co_await rt::WaitForSeconds{kFrameStepSeconds};
  }
}

void WinnerControllerScript::update() {
  if (isGameScene || !rt::Input::backPressed()) return;
  if (DelayTimeManager::IsCanPress(kEscapePress, kBackKeySeconds) && canLeaveByEscape) loadMenuScene();
}

void WinnerControllerScript::MoreReward() {
  if (_MoreInfoPopup) _MoreInfoPopup->Show(true);
}

void WinnerControllerScript::RewardAfterVideoAds(bool value) {
  if (value) {
    if (_MoreInfoPopup) _MoreInfoPopup->Show(false);
    setActive(_moreRewardButton, false);
    setActive(_moreRewardInfoButton, false);
    if (_NoticeWinnerPopup) {
      _NoticeWinnerPopup->ViewAdsCompleted(rank, goldReward, gemReward, 1);
      _NoticeWinnerPopup->Show(true);
    }
    DataManager& profile = DataManager::Instance();
    profile.AddPieceCue(nameCueReward, 1);
    profile.AddGold(goldReward);
    profile.GemHave(profile.GemHave() + gemReward);
    setText(_myGoldText, GoldFormatUtils::GoldFormat(profile.GoldHave()));
  } else if (_NoticeWinnerPopup) {
    _NoticeWinnerPopup->UpdateText(StaticStrings::videoNotComplete, StaticStrings::SORRY);
    _NoticeWinnerPopup->Show(true);
  }
}

void WinnerControllerScript::loadMenuScene() {
  AudioController::Play(0);
  rt::log::info("Timeout 6");
  GameManager& gm = GameManager::Instance();
  if (!gm.offlineMode) {
    if (net::RoomClient* room = OnlineServices::Instance().room(); room && room->connected()) room->setBackgroundTimeout(0);
    rt::log::info("Raise {}", ToString(NameEventRaise::ExitRoom));
    if (!gm.playerDisconnected) RaiseRoomEvent(NameEventRaise::ExitRoom, std::int32_t{1});
    if (PlayFabManager* session = gm.playfabManager) {
      session->leaveRoom();
      session->roomOwner = false;
    }
  }
  if (gm.cueController) gm.cueController->removeOnEventCall();
  gm.roomOwner = false;
  gm.resetAllData();
  removeEvents();
  if (BIRaiseEventManager* channel = BIRaiseEventManager::Instance()) channel->ResetEvent();
  BIWebServiceCustom::LoadScene(GameScene::Menu);
}
