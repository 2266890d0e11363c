/*
 * Runs the cue ball's controller through a scene: wiring at load, input and aiming each frame, and
 * collision and shot checks each physics step. awake hooks up the room handlers, then start fills
 * in the references still unset, publishes this controller in the GameManager and decides who
 * shoots first. From then on isServer is the switch: the device holding it may aim by tapping and
 * stream its cue, while the other one redraws the target lines every frame. An AI turn takes the
 * place of touch aiming until isAITurn is cleared. onDestroy has to undo the registration and the
 * shared pointers, because the GameManager lives longer than the scene.
 */
#include "match/cue_controller.h"

#include <algorithm>

#include "match/data_game_manager.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/poted_balls_gui_controller.h"
#include "match/shot_power_script.h"
#include "match/spin_controller.h"
#include "online/match_events.h"
#include "online/playfab_manager.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/input/input.h"
#include "runtime/log.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/render/camera.h"
#include "runtime/render/line_renderer.h"
#include "runtime/render/sprite_renderer.h"
#include "runtime/screen.h"
#include "runtime/ui/event_system.h"

namespace {

// Pointer movement as the aiming factors expect it: a tenth of a pixel of
// the 1080-pixel-high reference screen, whatever the real screen.
constexpr float kPointerDeltaScale = 0.1f;

}  // namespace

rt::Physics* CueController::physics() const { return gameObject().engine().module<rt::Physics>(); }

// An index outside the list or an empty slot plays nothing, so callers need not check. The slots
// are refilled from sceneAudioSources in start, which is why start copies them before it plays its
// first sound.
void CueController::playSceneSound(int audioName) {
  auto& slots = GameManager::Instance().audioSources;
  if (audioName >= 0 && static_cast<std::size_t>(audioName) < slots.size() && slots[static_cast<std::size_t>(audioName)]) {
    slots[static_cast<std::size_t>(audioName)]->play();
  }
}

void CueController::awake() { RegisterEvent(); }

void CueController::start() {
  GameManager& gm = GameManager::Instance();
  if (!_sphereOfWhiteBall) _sphereOfWhiteBall = gameObject().getComponent<rt::SphereCollider>();
  if (!_spinController && cueSpinObject) _spinController = cueSpinObject->getComponent<SpinController>();

  // The table opens showing the cue of whoever shoots first. The room owner takes the first turn
  // further down, so the owner sees its own cue and the other device sees the opponent's.
  if (gm.roomOwner) {
    changeCueImage(gm.cueIndex, gm.cuePower, gm.cueAim, gm.cueTime);
  } else {
    changeCueImage(gm.opponentCueIndex, gm.opponentCueForce, gm.opponentCueAim, gm.opponentCueTime);
  }
  if (gm.offlineMode && chatButton) chatButton->setActive(false);
  if (!gm.offlineMode) {
    // the stake goes into the pot as the table comes up, and the opponent
    // hears that it did
    if (PlayFabManager* session = gm.playfabManager) {
      // The amount is negative because the stake is taken away. std::max keeps a negative payout
      // from turning into a credit: a payout of 500 requests -500, while -50 requests 0.
      session->addCoinsRequest(-static_cast<std::int64_t>(std::max(gm.payoutCoins, 0)));
      session->SendInfomationToOpponent();
    }
    match_events::clear();
    // the first shot waits until the opponent's table is up and its stake taken
    waitingForOpponentTable = !gm.opponentStakeTaken;
  }
  if (gm.coinsCount() < 200) DataGameManager::Instance().setShowGiftPopup(true);

  // Only the overlap of the two lists is copied. If the scene has fewer sources than there are
  // slots, the remaining slots keep what they held.
  for (std::size_t i = 0; i < gm.audioSources.size() && i < sceneAudioSources.size(); ++i) {
    gm.audioSources[i] = sceneAudioSources[i];
  }
  if (audioSources.empty()) audioSources = gameObject().getComponents<rt::AudioSource>();
  gm.clearOutcome();
  if (rt::GameObject* hud = rt::GameObject::find("PotedBallsGUI")) potedBallsGUI = hud->getComponent<PotedBallsGUIController>();
  gm.ballHand = ballHand;
  // The first child is the wider touch area around the cue ball, which showBallHand switches on
  // and off through the GameManager. Reordering the children would make it toggle the wrong
  // object.
  if (transform().childCount() > 0) gm.setExtraCollisionWhiteBall(&transform().child(0)->gameObject());
  gm.cueController = this;
  if (ShotPowerInd && !ShotPowerIndicator) ShotPowerIndicator = ShotPowerInd->getComponent<ShotPowerScript>();
  if (gameControllerObject && !gameControllerScript) {
    gameControllerScript = gameControllerObject->getComponent<GameControllerScript>();
  }
  gm.gameControllerScript = gameControllerScript;
  setPrizeText();

  auto lineOf = [](const char* name) -> rt::LineRenderer* {
    rt::GameObject* o = rt::GameObject::find(name);
    return o ? o->getComponent<rt::LineRenderer>() : nullptr;
  };
  if (!circle) circle = rt::GameObject::find("Circle");
  if (!targetLine) targetLine = rt::GameObject::find("TargetLine");
  if (!lineRenderer) lineRenderer = lineOf("Line");
  if (!lineRenderer2) lineRenderer2 = lineOf("Line2");
  if (!lineRenderer3) lineRenderer3 = lineOf("Line3");

  // The rules get harder with the table number: table 3 shows target lines without calling every
  // pocket, table 5 has both, and table 7 calls every pocket without the lines.
  gm.showTargetLines = gm.tableNumber < 7;
  gm.callPocketBlack = static_cast<int>(gm.RoomName()) > 2;
  gm.callPocketAll = gm.tableNumber > 3;
  if (!gm.showTargetLines) {
    if (lineRenderer2) lineRenderer2->setEnabled(false);
    if (lineRenderer3) lineRenderer3->setEnabled(false);
  }

  // The collider's local radius is scaled by x alone, so the cue ball has to be scaled evenly.
  // This needs _sphereOfWhiteBall, which is looked up at the top of start; 0.19 stands in when
  // there is no collider.
  radius = _sphereOfWhiteBall ? _sphereOfWhiteBall->radius() * transform().localScale().x : 0.19f;
  myRigidbody = gameObject().getComponent<rt::Rigidbody>();
  centreCueOnBall();

  // Both devices begin as watchers, and only the room owner is promoted to shooter. Ball in hand
  // at the start needs more than that: player 1's turn or practice mode.
  isServer = false;
  if (gm.roomOwner) {
    if (gm.offlinePlayerTurn == 1 || gm.GameMode() == GameMode::Practice) {
      showBallHand(true, true);
      gm.setHasCueInHand(true);
    }
    isServer = true;
    opponentBallsStoped = true;
    playSceneSound(static_cast<int>(AudioName::YourTurn));
  }
  playSceneSound(static_cast<int>(AudioName::Rack));
  drawTargetLines();
}

// The depth is replaced by the cue ball's own z, so that points compared with the ball lie in its
// plane. Without a main camera the result is the origin.
rt::Vec3 CueController::touchWorldPoint(rt::Vec3 screen) const {
  rt::Camera* camera = rt::Camera::main();
  if (!camera) return {};
  rt::Vec3 p = camera->screenToWorldPoint(screen);
  return {p.x, p.y, transform().position().z};
}

bool CueController::pointerOverControls() const {
  return (ShotPowerIndicator && ShotPowerIndicator->mouseDown) || (_spinController && _spinController->mouseDown);
}

void CueController::update() {
  GameManager& gm = GameManager::Instance();
  if (rt::Input::getMouseButtonDown(0)) {
    // decided before this frame's aiming step, which must know whose touch it is
    rt::EventSystem* events = rt::EventSystem::current();
    // Remembered from press to release, because a finger may slide off a control before it lifts.
    // Such a release must not count as a tap on the table.
    touchBeganOnControl_ = pointerOverControls() || (events && events->isPointerOverInterface());
  }
  if (!spinShowed && canCheckAnotherCueRotation && !isAITurn && !gm.ToTurnAI()) {
    rotateCue();
    if (rt::Input::getMouseButtonUp(0) && !pointerOverControls()) {
      rt::Vec3 release = touchWorldPoint(rt::Input::mousePosition());
      rt::Vec3 d = release - _positionFirstTouch;
      bool meterHeld = ShotPowerIndicator && ShotPowerIndicator->mouseDown;
      // A release is a tap only if it ends within 0.1 world units of the first touch. An offset of
      // (0.03, 0.04) is 0.05 long and aims there; (0.3, 0.4) is 0.5 long and counts as a drag.
      if (rt::Vec2(d.x, d.y).magnitude() <= 0.1f && !movingWhiteBall && !ballsInMovement && isServer && !meterHeld &&
          !touchBeganOnControl_) {
        aimAt(release);
      }
    }
  }
  if (gm.ToTurnAI()) {
    // The request is cleared before the AI starts, so it starts once per turn. From the next frame
    // on isAITurn blocks touch aiming; in this frame the ToTurnAI test above does.
    gm.setToTurnAI(false);
    isAITurn = true;
    if (startComputerAiming) startComputerAiming(*this);
  }
  // On a watching device the cue is turned and moved by room events rather than by local input, so
  // the lines are redrawn every frame to follow it.
  if (!isServer) drawTargetLines();

  if (rt::Input::getMouseButtonDown(0)) {
    steps = 0;
    displayTouched = true;
    isFirstTouch = true;
    touchMousePos = {};
    drawTargetLines();
    if (gameControllerScript) gameControllerScript->HideCircleHighlightBall();
  }
  if (rt::Input::getMouseButtonUp(0)) {
    canRun = true;
    displayTouched = false;
    if (isServer && !shouldShot && !ballsInMovement && gameControllerScript) {
      gameControllerScript->UpdateCircleHighlightBall(gm.ownSolids());
    }
  }
  streamAiming();
}

void CueController::onDestroy() {
  removeOnEventCall();
  // the shared record outlives the scene; it must not point at a controller that is gone
  GameManager& gm = GameManager::Instance();
  if (gm.cueController == this) gm.cueController = nullptr;
  // Cleared only if the record still names this scene's script, so that one already set by a newer
  // scene survives.
  if (gm.gameControllerScript == gameControllerScript) gm.gameControllerScript = nullptr;
}

void CueController::fixedUpdate() {
  checkFirstCollision();
  shotMyTurn();
}

void CueController::showBubble(const std::string& message) {
  if (onBubble) onBubble(message);
  if (gameControllerScript) gameControllerScript->showMessage(message);
}
