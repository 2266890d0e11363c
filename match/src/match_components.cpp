#include "match/match_components.h"

#include "match/call_pocket.h"
#include "match/camera_adjust_size.h"
#include "match/cue_controller.h"
#include "match/dont_go_throught_things.h"
#include "match/fake_shadow_controller.h"
#include "match/find_new_white_ball_position.h"
#include "match/game_controller_script.h"
#include "match/game_ui_manager.h"
#include "match/lock_z_position.h"
#include "match/magnify_ball.h"
#include "match/poted_balls_gui_controller.h"
#include "match/set_table_texture.h"
#include "match/shot_power_script.h"
#include "match/small_behaviours.h"
#include "match/spawn_balls_script.h"
#include "match/spin_controller.h"
#include "match/table_builder.h"
#include "match/you_win_message.h"
#include "runtime/audio/audio_source.h"
#include "match/shot_replay.h"
#include "runtime/component_registry.h"
#include "runtime/render/image.h"
#include "runtime/render/sprite_renderer.h"
#include "runtime/render/text.h"
#include "runtime/ui/ui_event.h"

void registerMatchComponents(rt::ComponentRegistry& r) {
  r.add<CameraAdjustSize>("CameraAdjustSize").field("adaptPosition", &CameraAdjustSize::adaptPosition);
  r.add<SetTableTexture>("SetTableTexture")
      .field("sprites", &SetTableTexture::sprites)
      .field("tablePicture", &SetTableTexture::tablePicture)
      .field("underSidePicture", &SetTableTexture::underSidePicture);
  r.add<TableFromGeometry>("TableFromGeometry")
      .field("geometry", &TableFromGeometry::geometry)
      .field("cushionMaterial", &TableFromGeometry::cushionMaterial)
      .field("cushionLayer", &TableFromGeometry::cushionLayer)
      .field("pocketLayer", &TableFromGeometry::pocketLayer);
  r.add<BallHandTouchArea>("BallHandTouchArea");
  r.add<lockHandRotation>("lockHandRotation");
  r.add<MagnifyBall>("MagnifyBall")
      .field("_ballChoosing", &MagnifyBall::_ballChoosing)
      .field("_magnifyGlass", &MagnifyBall::_magnifyGlass)
      .field("ballPictures", &MagnifyBall::ballPictures)
      .field("shownSize", &MagnifyBall::shownSize);
  r.add<CueHideSetColor>("CueHideSetColor");
  r.add<CircleLineRenderer>("CircleLineRenderer").field("segments", &CircleLineRenderer::segments);

  r.add<LockZPosition>("LockZPosition")
      .field("minVelocity", &LockZPosition::minVelocity)
      .field("minAngularVelocity", &LockZPosition::minAngularVelocity)
      .field("material", &LockZPosition::material)
      .field("railPull", &LockZPosition::railPull);
  r.add<DontGoThroughtThings>("DontGoThroughtThings")
      .field("layerMask", &DontGoThroughtThings::layerMask)
      .field("skinWidth", &DontGoThroughtThings::skinWidth);
  r.add<FakeShadowController>("FakeShadowController")
      .field("shadowTemplate", &FakeShadowController::shadowTemplate)
      .field("circleLightSprite", &FakeShadowController::circleLightSprite)
      .field("ringPixelsPerUnit", &FakeShadowController::ringPixelsPerUnit);
  r.add<SpawnBallsScript>("SpawnBallsScript")
      .field("ballPrefab", &SpawnBallsScript::ballPrefab)
      .field("transformSpawnBase", &SpawnBallsScript::transformSpawnBase)
      .field("whiteBallPrefab", &SpawnBallsScript::whiteBallPrefab)
      .field("texturesArray", &SpawnBallsScript::texturesArray)
      .field("rackJitter", &SpawnBallsScript::rackJitter);

  r.add<CueController>("CueController")
      .field("cue", &CueController::cue)
      .field("posDetector", &CueController::posDetector)
      .field("circle", &CueController::circle)
      .field("targetLine", &CueController::targetLine)
      .field("wrongBall", &CueController::wrongBall)
      .field("layerMask", &CueController::layerMask)
      .field("cueTextures", &CueController::cueTextures)
      .field("powerCurveLinear", &CueController::powerCurveLinear)
      .field("powerCurveCubic", &CueController::powerCurveCubic)
      .field("ShotPowerInd", &CueController::ShotPowerInd)
      .field("cueSpinObject", &CueController::cueSpinObject)
      .field("gameControllerObject", &CueController::gameControllerObject)
      .field("_SpawnBallsScript", &CueController::_SpawnBallsScript)
      .field("_CallPocketManager", &CueController::_CallPocketManager)
      .field("chatButton", &CueController::chatButton)
      .field("prizeText", &CueController::prizeText)
      .field("ballHand", &CueController::ballHand)
      .field("whiteBallLimits", &CueController::whiteBallLimits)
      .field("youWonMessage", &CueController::youWonMessage)
      .field("callPocketsButtons", &CueController::callPocketsButtons)
      .field("calledPockets", &CueController::calledPockets)
      .field("sceneAudioSources", &CueController::sceneAudioSources);

  r.add<ShotPowerScript>("ShotPowerScript")
      .field("cue", &ShotPowerScript::cue)
      .field("posEnd", &ShotPowerScript::posEnd)
      .field("cueMain", &ShotPowerScript::cueMain)
      .field("cueMainMoveTo", &ShotPowerScript::cueMainMoveTo)
      .field("shotColorIndicator", &ShotPowerScript::shotColorIndicator)
      .field("mainObject", &ShotPowerScript::mainObject);
  r.add<SpinController>("SpinController")
      .field("bigCueSpin", &SpinController::bigCueSpin)
      .field("cueSpin", &SpinController::cueSpin)
      .field("circle1", &SpinController::circle1)
      .field("circle2", &SpinController::circle2)
      .field("blackRect", &SpinController::blackRect);
  r.add<CueSpinShow>("CueSpinShow")
      .field("bigCueSpin", &CueSpinShow::bigCueSpin)
      .field("cueSpin", &CueSpinShow::cueSpin)
      .field("circle1", &CueSpinShow::circle1)
      .field("circle2", &CueSpinShow::circle2)
      .field("blackRect", &CueSpinShow::blackRect);
  r.add<CueSpinBackgroundController>("CueSpinBackgroundController")
      .field("spinController", &CueSpinBackgroundController::spinController)
      .method("enableCollider", &CueSpinBackgroundController::enableCollider)
      .method("disableCollider", &CueSpinBackgroundController::disableCollider);

  r.add<GameControllerScript>("GameControllerScript")
      .field("imageClock1", &GameControllerScript::imageClock1)
      .field("imageClock2", &GameControllerScript::imageClock2)
      .field("messageBubble", &GameControllerScript::messageBubble)
      .field("messageBubbleText", &GameControllerScript::messageBubbleText)
      .field("cueController", &GameControllerScript::cueController)
      .field("shotPowerObject", &GameControllerScript::shotPowerObject)
      .field("_avatarPlayer1", &GameControllerScript::_avatarPlayer1)
      .field("_avatarPlayer2", &GameControllerScript::_avatarPlayer2)
      .field("_namePlayer1", &GameControllerScript::_namePlayer1)
      .field("_namePlayer2", &GameControllerScript::_namePlayer2)
      .field("_avatarSprite", &GameControllerScript::_avatarSprite)
      .field("_listAvatarSprite", &GameControllerScript::_listAvatarSprite);
  r.add<FindNewWhiteBallPosition>("FindNewWhiteBallPosition").field("ballHand", &FindNewWhiteBallPosition::ballHand);
  r.add<GameUIManager>("GameUIManager")
      .field("_potsFake", &GameUIManager::_potsFake)
      .field("_chatButton", &GameUIManager::_chatButton)
      .field("_mainCamera", &GameUIManager::_mainCamera)
      .field("_NoticeExitGamePlayPopup", &GameUIManager::_NoticeExitGamePlayPopup)
      .field("_basicOrthographic", &GameUIManager::_basicOrthographic);
  rt::UiActions::add<GameUIManager>("GameUIManager", "OnLeaveButton", &GameUIManager::OnLeaveButton);

  r.add<ShotReplay>("ShotReplay")
      .field("_SpawnBallsScript", &ShotReplay::_SpawnBallsScript)
      .field("_controls", &ShotReplay::_controls);
  rt::UiActions::add<ShotReplay>("ShotReplay", "PlayRealSpeed", &ShotReplay::PlayRealSpeed);
  rt::UiActions::add<ShotReplay>("ShotReplay", "PlayQuarterSpeed", &ShotReplay::PlayQuarterSpeed);
  r.add<PotedBallsGUIController>("PotedBallsGUIController")
      .field("iconTemplate", &PotedBallsGUIController::iconTemplate)
      .field("sprite", &PotedBallsGUIController::sprite)
      .field("_blackBallSprite", &PotedBallsGUIController::_blackBallSprite)
      .field("ballsTypeMessage", &PotedBallsGUIController::ballsTypeMessage)
      .field("_groupLabels", &PotedBallsGUIController::_groupLabels)
      .field("_listLeftSpot", &PotedBallsGUIController::_listLeftSpot)
      .field("_listRightSpot", &PotedBallsGUIController::_listRightSpot);
  r.add<BallUIController>("BallUIController").method("moveOthersAfterPot", &BallUIController::moveOthersAfterPot);
  r.add<ChangeBallsMessageText>("ChangeBallsMessageText").field("other", &ChangeBallsMessageText::other);
  r.add<CallPocketButtonController>("CallPocketButtonController")
      .field("potNumber", &CallPocketButtonController::potNumber)
      .field("calledPocket", &CallPocketButtonController::calledPocket)
      .field("callPockets", &CallPocketButtonController::callPockets);
  r.add<CallPocketManager>("CallPocketManager")
      .field("_CallPocketButtonController", &CallPocketManager::_CallPocketButtonController);
  r.add<YouWinMessageChangeSprite>("YouWinMessageChangeSprite")
      .field("other", &YouWinMessageChangeSprite::other)
      .method("loadWinnerScene", &YouWinMessageChangeSprite::loadWinnerScene);
}
