#pragma once
// The room event channel: every event the other device raises arrives here,
// is checked, waits in a queue, and is handed to the handler registered for
// its code, one event per frame at the end of the frame. Three owners
// register handlers (the match controller, the online session and the
// post-match controller) and re-register when an event finds no handler.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "core/notification.h"
#include "online/name_event_raise.h"
#include "protocol/content.h"
#include "runtime/behaviour.h"

/// Whoever registers handlers with the channel.
class EventChannelOwner {
 public:
  virtual ~EventChannelOwner() = default;
  /// Stores itself in its back reference of the channel and registers its handlers.
  virtual void RegisterEvent() = 0;
};

/// The match controller also tells how far the replay of the opponent's shot is.
class MatchEventOwner : public EventChannelOwner {
 public:
  /// Ball snapshots received in the shot being replayed; zero once it settled.
  virtual int counterFixPositionMulti() const = 0;
  /// The other player left the room while the match runs.
  virtual void opponentLeftRoom() = 0;
};

class BIRaiseEventManager : public rt::Behaviour {
 public:
  /// Handlers get (code, content, the sender's player number) and answer
  /// whether they handled it (the channel does not look).
  using Handler = std::function<bool(NameEventRaise, const proto::Content&, int)>;

  /// Beyond this many waiting events the other device is flooding the
  /// channel: newer events are dropped (a match between two games keeps a
  /// handful waiting).
  static constexpr std::size_t kQueueLimit = 1024;
  /// A foul waits at most this long for the replay it follows to settle.
  static constexpr float kFaultWaitSeconds = 15.0f;

  /// The channel; made on first use (nothing while the game is closing).
  static BIRaiseEventManager* Instance();
  /// Lets a new engine start with a fresh channel (tests).
  static void ResetStatics();

  const char* typeName() const override { return "BIRaiseEventManager"; }

  // The owners' back references, set when they register and cleared when
  // they go; used only to ask for re-registration and for the foul's wait.
  MatchEventOwner* _CueController = nullptr;
  EventChannelOwner* WinnerControllerScript = nullptr;
  EventChannelOwner* PlayFabManager = nullptr;

  /// Adds the handler unless the code has one (the first stays).
  void RegisterEvent(NameEventRaise code, Handler handler);
  void RemoveEvent(NameEventRaise code);
  bool HasHandler(NameEventRaise code) const { return _dictEventRaise.count(code) != 0; }

  /// The room service's incoming event: checked, then queued. A code the game
  /// does not have or a content its code does not carry is logged and dropped.
  void OnEventRaise(int code, const proto::Content& content, int senderId);

  /// The other player left the room: handed on in turn behind the events it
  /// sent before it went (the match controller's opponentLeftRoom, and
  /// OnOpponentLeft for everyone else).
  void QueueOpponentLeft();
  static Notification<> OnOpponentLeft;

  /// Drops every waiting event and starts the dispatch afresh.
  void ResetEvent();

  std::size_t queuedCount() const { return _queueFunc.size(); }
  /// The longest the queue has been since the channel woke.
  std::size_t peakQueued() const { return peakQueued_; }

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  struct QueuedEvent {
    NameEventRaise code;
    proto::Content content;
    int sender;
    // not an event: the other player left the room here
    bool left = false;
  };

  rt::Routine _UpdateCustom();
  void startDispatch();
  void dispatch(QueuedEvent& event);
  // A newer value of the same aiming state replaces one still waiting.
  bool replaceWaitingState(const QueuedEvent& event);

  static BIRaiseEventManager* _instance;
  static std::mutex _lock;
  static bool applicationIsQuitting;

  bool owner_ = false;  // this copy is the process's channel
  rt::RoutineId dispatchRoutine_;
  std::map<NameEventRaise, Handler> _dictEventRaise;
  std::deque<QueuedEvent> _queueFunc;
  std::size_t peakQueued_ = 0;
  bool floodLogged_ = false;
  Notification<int, const proto::Content&, int>::Id subscription_ = 0;
};
