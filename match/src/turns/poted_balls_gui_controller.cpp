#include "match/poted_balls_gui_controller.h"

#include <algorithm>

#include "match/data_game_manager.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "runtime/render/text.h"
#include "match/logic_controller.h"
#include "runtime/engine.h"
#include "runtime/render/image.h"
#include "runtime/render/sprite_renderer.h"
#include "runtime/scene_document.h"
#include "runtime/tween/animator.h"

namespace {

void setPicture(rt::GameObject& o, const rt::AssetRef& picture) {
  if (auto* s = o.getComponent<rt::SpriteRenderer>()) {
    s->sprite = picture;
    s->sortingOrder = 5;
  }
  if (auto* i = o.getComponent<rt::Image>()) i->sprite = picture;
}

bool listed(const std::vector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); }

}  // namespace

void PotedBallsGUIController::awake() {
  if (!parent) parent = &gameObject();
}

rt::GameObject* PotedBallsGUIController::makeIcon(const rt::AssetRef& picture, const std::string& name) {
  rt::GameObject* icon = rt::instantiate(iconTemplate, parent ? &parent->transform() : nullptr);
  if (!icon) return nullptr;
  icon->setName(name);
  setPicture(*icon, picture);
  if (auto* ui = icon->getComponent<BallUIController>()) ui->cont = this;
  return icon;
}

void PotedBallsGUIController::showPotedBalls(bool solid) {
  GameManager& gm = GameManager::Instance();
  ownSolid = solid;
  if (!gm.offlineMode) gm.setOwnSolids(solid);
  potedBallsVisible = true;
  if (ballsTypeMessage) {
    ballsTypeMessage->setActive(true);
    bool localOwnsSolids = gm.offlineMode ? gm.offlinePlayer1OwnSolid : solid;
    if (localOwnsSolids) {
      if (auto* t = ballsTypeMessage->getComponent<ChangeBallsMessageText>()) t->changeSprite();
    }
    if (auto* a = ballsTypeMessage->getComponent<rt::Animator>()) a->play("BallsMessageAnimation");
  }
  bool leftSolids = gm.offlineMode ? gm.offlinePlayer1OwnSolid : solid;
  for (int side = 0; side < 2; ++side) {
    bool solids = side == 0 ? leftSolids : !leftSolids;
    if (rt::Text* label = _groupLabels[static_cast<std::size_t>(side)]) label->setText(groupName(solids));
  }
  // said once the turn has changed (the change clears the bubble of the shot before)
  startCoroutine(announce(groupAnnouncement(solid)));
  if (gm.offlineMode) {
    _AddBallOffline();
  } else {
    addBall();
  }
}

rt::Routine PotedBallsGUIController::announce(std::string message) {
  co_await rt::NextFrame{};
  if (GameControllerScript* clock = GameManager::Instance().gameControllerScript) {
    clock->showMessage(message, GameControllerScript::MessageKind::Lasting);
  }
}

std::string PotedBallsGUIController::groupName(bool solids) { return solids ? "SOLIDS 1-7" : "STRIPES 9-15"; }

std::string PotedBallsGUIController::groupAnnouncement(bool solid) {
  GameManager& gm = GameManager::Instance();
  if (gm.offlineMode) {
    bool p1 = gm.offlinePlayer1OwnSolid;
    return StaticStrings::offlineModePlayer1Name + ": " + groupName(p1) + ", " + StaticStrings::offlineModePlayer2Name + ": " +
           groupName(!p1);
  }
  return "You play the " + groupName(solid);
}

void PotedBallsGUIController::addBall() {
  for (int index = 0; index < 15; ++index) {
    if (index == 7) continue;
    if (listed(removedBallsSolid, index) || listed(removedBallsStriped, index)) continue;
    std::size_t pic = static_cast<std::size_t>(index <= 6 ? index : index - 1);
    if (pic >= sprite.size()) continue;
    rt::GameObject* icon = makeIcon(sprite[pic], "BallIcon" + std::to_string(index + 1));
    balls[static_cast<std::size_t>(index)] = icon;
    if (icon) DataGameManager::Instance().AddBallUIToIndex(icon, index);
  }
  moveOtherBalls();
}

void PotedBallsGUIController::moveOtherBalls() {
  GameManager& gm = GameManager::Instance();
  bool s = gm.offlineMode ? gm.offlinePlayer1OwnSolid : gm.ownSolids();
  auto& solidRow = s ? _listLeftSpot : _listRightSpot;
  auto& stripeRow = s ? _listRightSpot : _listLeftSpot;
  std::size_t solidAt = 0, stripeAt = 0;
  for (int index = 0; index < 15; ++index) {
    rt::GameObject* icon = balls[static_cast<std::size_t>(index)];
    if (!icon) continue;
    auto& row = index <= 6 ? solidRow : stripeRow;
    std::size_t& at = index <= 6 ? solidAt : stripeAt;
    if (at < row.size() && row[at]) icon->transform().setPosition(row[at]->transform().position());
    ++at;
  }
}

void PotedBallsGUIController::hidePotedBall(int i) {
  potedBallNumber = i;
  rt::GameObject* icon = i >= 0 && i < 15 ? balls[static_cast<std::size_t>(i)] : nullptr;
  if (potedBallsVisible && icon) {
    balls[static_cast<std::size_t>(i)] = nullptr;
    auto* a = icon->getComponent<rt::Animator>();
    if (a && a->findState("PotedBallsGUIAnimation")) {
      a->play("PotedBallsGUIAnimation");
    } else {
      moveOthersAfterPot(*icon);
    }
  } else if (!potedBallsVisible) {
    if (i <= 6) removedBallsSolid.push_back(i);
    if (i >= 8) removedBallsStriped.push_back(i);
  }
  // the computer's list of balls on the table is told by the opponent's own hook
  if (onBallLeftTable) onBallLeftTable(i);
}

void PotedBallsGUIController::moveOthersAfterPot(rt::GameObject& icon) {
  int index = DataGameManager::Instance().GetIndexBallUI(&icon);
  icon.setActive(false);
  moveOtherBalls();
  ShowBlackBallSpot(index);
}

void PotedBallsGUIController::ShowBlackBallSpot(int potedBallIndex) {
  GameManager& gm = GameManager::Instance();
  if (!gm.playersHaveTypes) return;
  int eightIcons = (_blackBallSpot[0] ? 1 : 0) + (_blackBallSpot[1] ? 1 : 0);
  if (eightIcons > 1) return;
  const auto& list = DataGameManager::Instance().balls;
  auto rowEmpty = [&](bool solids) {
    return solids ? !LogicController::IsHaveSolidBall(list) : !LogicController::IsHaveStripedBall(list);
  };
  bool leftSolids = gm.offlineMode ? gm.offlinePlayer1OwnSolid : gm.ownSolids();
  if (gm.offlineMode) {
    bool solids = potedBallIndex <= 6;
    int row = solids == leftSolids ? 0 : 1;
    if (rowEmpty(solids) && !_blackBallSpot[static_cast<std::size_t>(row)]) {
      _blackBallSpot[static_cast<std::size_t>(row)] = _InitBlackBallSpot(row);
    }
    return;
  }
  if (rowEmpty(leftSolids) && !_blackBallSpot[0]) {
    _blackBallSpot[0] = _InitBlackBallSpot(0);
  } else if (rowEmpty(!leftSolids) && !_blackBallSpot[1]) {
    _blackBallSpot[1] = _InitBlackBallSpot(1);
  }
}

rt::GameObject* PotedBallsGUIController::_InitBlackBallSpot(int row) {
  rt::GameObject* icon = makeIcon(_blackBallSprite, row == 0 ? "EightIconLeft" : "EightIconRight");
  if (!icon) return nullptr;
  icon->transform().setLocalScale({0.6f, 0.6f, 0.6f});
  auto& spots = row == 0 ? _listLeftSpot : _listRightSpot;
  if (!spots.empty() && spots[0]) icon->transform().setPosition(spots[0]->transform().position());
  return icon;
}

void PotedBallsGUIController::ShowOffBlackBallSpot() {
  for (rt::GameObject* icon : _blackBallSpot) {
    if (!icon) continue;
    if (auto* a = icon->getComponent<rt::Animator>()) a->play("PotedBallsGUIAnimation");
  }
}

void BallUIController::moveOthersAfterPot() {
  if (cont) cont->moveOthersAfterPot(gameObject());
}

void ChangeBallsMessageText::changeSprite() {
  if (auto* s = gameObject().getComponent<rt::SpriteRenderer>()) s->sprite = other;
  if (auto* i = gameObject().getComponent<rt::Image>()) i->sprite = other;
}
