#pragma once
// The match hub on the cue ball: aiming by touch, the aiming aid, the strike
// and its first-contact correction, the judging of a finished shot, the
// changes of turn, ball in hand, and the computer's aiming routines.
// Its work is split over several files by topic (cue_*.cpp).

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "runtime/input/mouse_handler.h"
#include "runtime/physics/physics.h"
#include "match/strike_power.h"
#include "online/bi_raise_event_manager.h"

namespace rt {
class LineRenderer;
class SpriteRenderer;
class AudioSource;
class Animator;
}  // namespace rt
class ShotPowerScript;
class SpinController;
class GameControllerScript;
class PotedBallsGUIController;
class SpawnBallsScript;
class CallPocketManager;
class LockZPosition;

class CueController : public rt::Behaviour, public rt::MouseHandler, public MatchEventOwner {
 public:
  // ---- scene references ----
  rt::GameObject* cue = nullptr;
  rt::GameObject* posDetector = nullptr;
  rt::SphereCollider* _sphereOfWhiteBall = nullptr;
  rt::LineRenderer* lineRenderer = nullptr;
  rt::LineRenderer* lineRenderer2 = nullptr;
  rt::LineRenderer* lineRenderer3 = nullptr;
  rt::GameObject* circle = nullptr;
  rt::GameObject* targetLine = nullptr;
  rt::GameObject* wrongBall = nullptr;
  /// Layers the aim cast and the first-contact cast hit (balls and cushions).
  rt::LayerMask layerMask = rt::kAllLayers;
  std::vector<rt::AssetRef> cueTextures;
  std::vector<rt::AudioSource*> audioSources;
  rt::GameObject* ShotPowerInd = nullptr;
  ShotPowerScript* ShotPowerIndicator = nullptr;
  rt::GameObject* cueSpinObject = nullptr;
  SpinController* _spinController = nullptr;
  rt::GameObject* gameControllerObject = nullptr;
  GameControllerScript* gameControllerScript = nullptr;
  rt::Rigidbody* myRigidbody = nullptr;
  PotedBallsGUIController* potedBallsGUI = nullptr;
  SpawnBallsScript* _SpawnBallsScript = nullptr;
  CallPocketManager* _CallPocketManager = nullptr;
  rt::GameObject* chatButton = nullptr;
  rt::GameObject* prizeText = nullptr;
  rt::GameObject* ballHand = nullptr;
  rt::GameObject* whiteBallLimits = nullptr;
  rt::GameObject* youWonMessage = nullptr;
  std::vector<rt::GameObject*> callPocketsButtons;
  std::vector<rt::GameObject*> calledPockets;
  /// The scene's sound slots, in AudioName order.
  std::vector<rt::AudioSource*> sceneAudioSources;

  // ---- state ----
  float radius = 0.19f;
  bool isServer = false;
  rt::RaycastHit hitInfo;
  rt::Vec3 endPosition;
  rt::GameObject* objectHitting = nullptr;
  rt::GameObject* objectHitingSmallestRadius = nullptr;
  bool ballCollideFirst = false;
  bool displayTouched = false;
  bool isFirstTouch = false;
  rt::Vec3 _positionFirstTouch;
  rt::Vec3 touchMousePos;
  bool canCheckAnotherCueRotation = true;
  bool spinShowed = false;
  bool isAITurn = false;
  bool movingWhiteBall = false;
  int steps = 0;
  bool shouldShot = false;
  bool startShoot = false;
  rt::Vec3 trickShotAdd;
  rt::Vec3 initShotPos, circleShotPos, shotDirection;
  /// Where the first-contact correction of this shot puts the cue ball (x, y):
  /// the ghost ball at the strike, just in touch with the aimed ball.
  rt::Vec2 firstContactShotPos;
  bool ballsInMovement = false;
  bool dataSent = false;
  bool shotMyTurnDone = false;
  bool canRun = false;
  bool canShowControllers = true;
  bool opponentBallsStoped = false;
  rt::Vec3 lastCorrectPosition;
  /// How the meter's steps become the impulse (the scene tunes it).
  float powerCurveLinear = 1;
  float powerCurveCubic = 0;
  StrikeCurve powerCurve() const { return {powerCurveLinear, powerCurveCubic}; }

  /// Set by the computer opponent at start-up: it takes the table when the
  /// rest handler hands it the turn.
  std::function<void()> onComputerTurn;
  /// Set by the computer opponent: starts its aiming for this turn.
  std::function<void(CueController&)> startComputerAiming;
  /// Hears every message shown in the bubble through showBubble (the fault
  /// message of a finished shot among them), for tools that report a match.
  std::function<void(const std::string&)> onBubble;
  /// Hear each strike of this device and the end of each of its shots (the
  /// balls at rest and the shot judged), for tools that report a match. Both
  /// may come in the same frame: a hard shot that drops the cue ball at once.
  std::function<void()> onStruck;
  std::function<void()> onShotOver;
  /// Online, the watching side: the opponent's foul as it sent it, and a
  /// result that came from the other side (its win or loss, or its leaving).
  std::function<void(const std::string&)> onFoulReceived;
  std::function<void(bool localWon)> onResultReceived;
  /// Online, the watching side: the opponent's turn ended and this device's
  /// next state has begun (its own turn, or watching again).
  std::function<void()> onTurnReceived;
  /// Online, the shooting side: its shot was judged (result, balls placed, turn given).
  std::function<void()> onShotJudged;
  /// Online: this device's clock ran out; the turn and the ball in hand are the opponent's.
  std::function<void()> onOwnTimeOut;

  // ---- aiming (cue_aim.cpp) ----
  /// One aiming step from the touch of this frame.
  void rotateCue();
  void drawTargetLines();
  void drawLine(rt::Vec3 linePos);
  /// The aiming aid of a line into a pocket: the ghost ball at the drop, no contact lines.
  void showPocketAim(rt::Vec3 drop);
  static float AngleBetweenThreePoints(rt::Vec3 pointA, rt::Vec3 pointB, rt::Vec3 pointC);
  /// Mean of a line's points.
  static rt::Vec3 Average(const rt::LineRenderer& line);
  /// The aim direction: cue ball (or cue) minus the point behind it, in the table plane.
  rt::Vec3 aimDirection() const;
  /// The drag turn factor for a pointer that moved d world units since the last frame.
  static float dragTurnFactor(float d);
  /// Turns the cue so the shot goes towards a world point (a tap).
  void aimAt(rt::Vec3 worldPoint);
  /// Whether an aim that meets something only `distance` along (or nothing)
  /// leaves the cloth through a pocket; `drop` is where the cue ball's centre
  /// enters that pocket.
  bool aimsIntoPocket(rt::Vec3 origin, rt::Vec3 dir, float distance, rt::Vec3& drop) const;

  // ---- turns and messages (cue_turns.cpp) ----
  void setTurnOffline(bool showTurnMessage);
  /// The shooter's clock ran out offline: a foul whose news is the given
  /// time-out message, then the turn change.
  void timeOutOffline(const std::string& message);
  rt::Routine setMyTurn(bool showTurnMessage);
  void setOpponentTurn();
  void setPrizeText();
  void stopTimer();
  void noMoreTime() {}
  /// Shows a message in the bubble (through the clock controller).
  void showBubble(const std::string& message);

  // ---- judging a shot (cue_rules.cpp) ----
  void checkShot();
  void checkBallsTypes(bool fault, bool wasServer, bool setSolid);
  void callPocket();
  void hidePocketButtons();
  void hideCalledPockets();
  /// The result banner: shown with its animation, switched to its other picture when asked.
  void showResultBanner(bool otherPicture);

  // ---- ball in hand (cue_ball_in_hand.cpp) ----
  void getNewWhiteBallPosition(bool center);
  void getNewBlackBallPosition();
  /// Shows or hides the ball-in-hand marker and the cue ball's first child.
  void showBallHand(bool marker, bool extra);
  /// Puts the marker over the cue ball (its own depth kept).
  void moveBallHandToCueBall();
  void onMouseDown() override;
  void onMouseDrag() override;
  void onMouseUp() override;
  /// Moves the held cue ball towards a world point within the allowed area.
  void dragWhiteBallTo(rt::Vec3 worldPoint);

  // placement area of the cue ball in hand (world units)
  static constexpr float kHandMinX = -5.165136f;
  static constexpr float kHandMaxXBeforeBreak = -2.735605f;
  static constexpr float kHandMaxX = 5.202874f;
  static constexpr float kHandMinY = -3.097622f;
  static constexpr float kHandMaxY = 1.804678f;
  static constexpr float kHandClearance = 0.4f;
  static constexpr float kSpotClearance = 0.38f;

  // ---- the opponent's shot, replayed (cue_replay.cpp) ----
  /// Snapshots received and not yet applied.
  std::deque<std::vector<rt::Vec3>> multiplayerDataArray;
  int _counterFixPositionMulti = 0;
  bool startMovement = false;
  bool opponentShotStart = false;
  bool canCount = false;
  int fixedCounter = 0;
  bool firstShotDone = false;
  rt::Vec3 multiFirstShotPower, multiFirstShotDirection;
  bool opponentResumed = false;
  bool raisedSixEvent = false;
  /// The opponent has struck and its shot is not judged yet (its final snapshot is to come).
  bool watchingShot = false;
  /// Balls the watched shot took off the table, by the snapshots (ball numbers, 0 the cue ball).
  std::vector<int> watchedPots;
  /// The pocket (1-6) the opponent called for its shot to come; 0 none.
  int opponentCalledPocket = 0;
  /// The opponent gave this device the turn and nothing was struck since: an
  /// opponent whose clock ran out sends its foul right after the turn.
  bool turnGivenNotStruck = false;

  int counterFixPositionMulti() const override { return _counterFixPositionMulti; }
  void opponentLeftRoom() override;
  /// The replay step of a physics step (watching device). The table's ball
  /// set drives it, so it runs while the cue ball is off the table too.
  void replayStep();
  /// The online match's frame: the wait for the opponent's table and the
  /// judging of a shot at rest. Driven like the replay, by the ball set.
  void onlineFrame();
  /// Puts the table as the shooter's snapshot has it; false (nothing changed)
  /// for a snapshot no table can hold.
  bool applySnapshot(const std::vector<rt::Vec3>& snapshot);
  /// Whether a snapshot could come from a table: balls in play on the cloth,
  /// none potted here back in play. Where a ball leaves the table is the
  /// shooter's to say: this table's replay may be a little behind or aside.
  bool snapshotPlausible(const std::vector<rt::Vec3>& snapshot, std::string* why = nullptr) const;

  // ---- in-match events (cue_events.cpp) ----
  void RegisterEvent() override;
  void removeOnEventCall();
  /// The watcher reported its replay at rest: the shot is judged once the
  /// balls here are at rest too.
  bool judgePending = false;
  /// The opponent's table is not up yet (its stake not taken): this side
  /// waits with the clock stopped.
  bool waitingForOpponentTable = false;
  /// Whether the match has a result (nothing after it changes it).
  static bool matchDecided();

  // ---- the strike (cue_strike.cpp) ----
  void shotMyTurn();
  void checkFirstCollision();
  /// The impulse of a released shot along dir.
  rt::Vec3 strikeImpulse(rt::Vec3 dir) const;
  void changeCueImage(int index, int force, int aim, int time);
  void HideAllControllers();
  /// Shows or hides the cue picture on the table (its object and its sprite).
  void setCuePictureShown(bool shown);
  /// The cue picture is drawn: its object active and its sprite on.
  bool cuePictureShown() const;
  void ShowAllControllers();
  /// Puts the cue (its pivot, and so the aim's and the strike's lines) on the cue ball.
  void centreCueOnBall();
  void ShowController();

  /// The rules' layers for the cue ball: normal, and travelling to the aimed contact.
  static constexpr int kCueBallLayer = 8;
  static constexpr int kCueBallTravelLayer = 11;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onDestroy() override;
  void onApplicationPause(bool paused) override;

 private:
  bool handle(NameEventRaise code, const proto::Content& content);
  void onFault(const std::string& message);
  void onResult(bool localWon);
  void judgeWhenAtRest();
  void waitForOpponentTable();
  void streamAiming();
  rt::Quat lastSentRotation_;
  bool rotationSent_ = false;
  double tableWaitSince_ = -1;
  void playSceneSound(int audioName);
  // the common part of both turn starts of this device: spin reset, shot record cleared, shooting
  void startShooting();
  rt::Physics* physics() const;
  rt::Vec3 touchWorldPoint(rt::Vec3 screen) const;
  bool pointerOverControls() const;
  // the current touch began on the power meter, the spin control or the interface
  bool touchBeganOnControl_ = false;
  // while a time-out changes the turn: the message it shows
  std::string timeOutMessage_;
};
