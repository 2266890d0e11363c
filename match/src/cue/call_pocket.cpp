#include "match/call_pocket.h"

#include "match/cue_controller.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "online/match_events.h"
#include "runtime/engine.h"
#include "runtime/render/sprite_renderer.h"

void CallPocketButtonController::CallPocket() {
  GameManager& gm = GameManager::Instance();
  gm.calledPocketID = potNumber;
  gm.calledPocket = true;
  if (GameControllerScript* clock = gm.gameControllerScript) {
    clock->cancelInvoke();
    clock->hideBubble();
  }
  if (calledPocket) calledPocket->setActive(true);
  for (rt::GameObject* button : callPockets) {
    if (!button) continue;
    if (auto* sprite = button->getComponent<rt::SpriteRenderer>()) sprite->setColor({1, 1, 1, 0});
    button->setActive(false);
  }
  if (CueController* cue = gm.cueController) cue->ShowController();
  if (!gm.offlineMode) match_events::raise(NameEventRaise::OpponentCallPocket, std::int32_t{potNumber - 1});
}

void CallPocketManager::CallPocket(int indexPocket) {
  if (indexPocket < 0 || static_cast<std::size_t>(indexPocket) >= _CallPocketButtonController.size()) return;
  if (CallPocketButtonController* b = _CallPocketButtonController[static_cast<std::size_t>(indexPocket)]) b->CallPocket();
}
