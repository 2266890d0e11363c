#pragma once
// The two shot clocks, the message bubble with its spacing, the rings on the
// balls the shooter may play, the names and avatars, and the start of a turn.

#include <array>
#include <string>
#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class Image;
class Text;
class Animator;
class AudioSource;
}  // namespace rt
class CueController;
class ShotPowerScript;

class GameControllerScript : public rt::Behaviour {
 public:
  static constexpr float kMessageSpacing = 6.0f;
  static constexpr float kMessageShowSeconds = 5.0f;
  static constexpr float kWarningFill = 0.25f;

  rt::Image* imageClock1 = nullptr;
  rt::Image* imageClock2 = nullptr;
  int currentImage = 1;
  float playerTime = 60;
  rt::GameObject* messageBubble = nullptr;
  rt::Text* messageBubbleText = nullptr;
  float messageTime = -1000;
  float waitingOpponentTime = 0;
  std::vector<rt::AudioSource*> audioSources;
  bool timeSoundsStarted = false;
  rt::GameObject* cueController = nullptr;
  CueController* cueControllerScript = nullptr;
  rt::GameObject* shotPowerObject = nullptr;
  ShotPowerScript* shotPowerScript = nullptr;
  rt::Image* _avatarPlayer1 = nullptr;
  rt::Image* _avatarPlayer2 = nullptr;
  rt::Text* _namePlayer1 = nullptr;
  rt::Text* _namePlayer2 = nullptr;
  /// The two default avatar pictures, by the opponent table's sex value.
  std::array<rt::AssetRef, 2> _avatarSprite;
  /// The avatar pictures avatar numbers index.
  std::vector<rt::AssetRef> _listAvatarSprite;

  // ---- messages ----
  /// What a bubble message speaks of: whose turn it is, or anything else.
  /// News and Turn speak of one turn; Lasting (the groups taken) is said even after the turn changes.
  enum class MessageKind { News, Turn, Lasting };
  /// Shows the message now, or once six seconds have passed since the last
  /// one; a turn message replaces an older turn message still waiting.
  void showMessage(const std::string& message, MessageKind kind = MessageKind::News);
  /// A turn change begins: messages still waiting speak of the turn before
  /// and are dropped.
  void beginTurnMessages();
  void ShowMessageNoDelay(const std::string& message);
  void hideBubble();
  /// The text the bubble shows now ("" when hidden).
  std::string bubbleText() const;
  bool bubbleShown() const { return bubbleShown_; }

  // ---- turns and clocks ----
  void resetTimers(int currentTimer, bool showMessageBool);
  void _ClockShow(int currentTimer);
  void stopSound();
  float clockFill(int clock) const;
  /// Length of the running clock in seconds.
  float clockLength() const;

  // ---- highlight rings ----
  void UpdateCircleHighlightBall(bool solid);
  void HideCircleHighlightBall();

 protected:
  void start() override;
  void update() override;

 private:
  rt::Routine updateMessageBubbleText();
  void showNow(const std::string& message);
  // shows the first waiting message once its slot has come
  void showDueMessage();
  void updateClock();
  void clockOneRanOut();
  void clockTwoRanOut();
  void setClockFill(int clock, float fill);
  std::array<float, 2> fill_{1, 1};
  bool bubbleShown_ = false;
  struct WaitingMessage {
    std::string text;
    MessageKind kind;
  };
  std::vector<WaitingMessage> waiting_;
  rt::RoutineId waitingRoutine_;
};
