#include "online/bi_raise_event_manager.h"

#include <exception>

#include "online/event_content_check.h"
#include "online/online_services.h"
#include "runtime/engine.h"
#include "runtime/log.h"

BIRaiseEventManager* BIRaiseEventManager::_instance = nullptr;
std::mutex BIRaiseEventManager::_lock;
bool BIRaiseEventManager::applicationIsQuitting = false;
Notification<> BIRaiseEventManager::OnOpponentLeft;

namespace {

// Aiming states that only ever hold the latest value: a newer one makes an
// older one that has not been handled yet worthless.
bool isAimingState(NameEventRaise code) {
  using N = NameEventRaise;
  return code == N::SyncRotateCue || code == N::SyncCuePositionShot || code == N::CueSpinSync ||
         code == N::OpponentMoveWhiteBall;
}

}  // namespace

BIRaiseEventManager* BIRaiseEventManager::Instance() {
  std::lock_guard lock(_lock);
  if (applicationIsQuitting) return nullptr;
  if (!_instance && rt::Engine::exists()) {
    rt::Engine& engine = rt::Engine::current();
    if (auto* found = engine.findObjectOfType<BIRaiseEventManager>()) {
      rt::log::info("[Singleton] Using instance already created: {}", found->gameObject().name());
      _instance = found;
    } else {
      rt::GameObject& o = engine.createObject("BIRaiseEventManager");
      engine.dontDestroyOnLoad(o);
      // waking makes it the channel
      o.addComponent<BIRaiseEventManager>();
    }
  }
  return _instance;
}

void BIRaiseEventManager::ResetStatics() {
  std::lock_guard lock(_lock);
  _instance = nullptr;
  applicationIsQuitting = false;
}

void BIRaiseEventManager::awake() {
  if (_instance && _instance != this) return;
  if (_instance == this && owner_) return;
  _instance = this;
  owner_ = true;
  gameObject().engine().dontDestroyOnLoad(gameObject());
  startDispatch();
  OnlineServices& services = OnlineServices::Instance();
  subscription_ = services.OnRoomEvent.Subscribe(
      [this](int code, const proto::Content& content, int sender) { OnEventRaise(code, content, sender); });
}

void BIRaiseEventManager::onEnable() {
  applicationIsQuitting = false;
  if (owner_ && subscription_ == 0) {
    subscription_ = OnlineServices::Instance().OnRoomEvent.Subscribe(
        [this](int code, const proto::Content& content, int sender) { OnEventRaise(code, content, sender); });
  }
}

void BIRaiseEventManager::onDisable() {
  if (subscription_ != 0) OnlineServices::Instance().OnRoomEvent.Unsubscribe(subscription_);
  subscription_ = 0;
}

void BIRaiseEventManager::onDestroy() {
  if (!owner_) return;
  onDisable();
  std::lock_guard lock(_lock);
  applicationIsQuitting = true;
  if (_instance == this) _instance = nullptr;
}

void BIRaiseEventManager::RegisterEvent(NameEventRaise code, Handler handler) {
  _dictEventRaise.emplace(code, std::move(handler));
}

void BIRaiseEventManager::RemoveEvent(NameEventRaise code) { _dictEventRaise.erase(code); }

bool BIRaiseEventManager::replaceWaitingState(const QueuedEvent& event) {
  for (auto it = _queueFunc.rbegin(); it != _queueFunc.rend() && !it->left && isAimingState(it->code); ++it) {
    if (it->code == event.code) {
      it->content = event.content;
      it->sender = event.sender;
      return true;
    }
  }
  return false;
}

void BIRaiseEventManager::OnEventRaise(int code, const proto::Content& content, int senderId) {
  auto name = EventCodeOf(code);
  if (!name) {
    rt::log::warn("event channel: code {} from player {} is none of the game's; dropped", code, senderId);
    return;
  }
  std::string why;
  if (!IsEventContentValid(*name, content, &why)) {
    rt::log::warn("event channel: {} from player {} dropped: {}", ToString(*name), senderId, why);
    return;
  }
  QueuedEvent event{*name, content, senderId};
  if (isAimingState(*name) && replaceWaitingState(event)) return;
  if (_queueFunc.size() >= kQueueLimit) {
    if (!floodLogged_)
      rt::log::error("event channel: {} events are waiting; the other device floods the channel, so newer ones are dropped",
                     _queueFunc.size());
    floodLogged_ = true;
    return;
  }
  floodLogged_ = false;
  _queueFunc.push_back(std::move(event));
  if (_queueFunc.size() > peakQueued_) peakQueued_ = _queueFunc.size();
}

void BIRaiseEventManager::QueueOpponentLeft() {
  QueuedEvent leave{NameEventRaise::Undefine1, proto::Content{}, 0, true};
  _queueFunc.push_back(std::move(leave));
}

void BIRaiseEventManager::ResetEvent() {
  if (dispatchRoutine_) stopCoroutine(dispatchRoutine_);
  _queueFunc.clear();
  startDispatch();
}

void BIRaiseEventManager::startDispatch() { dispatchRoutine_ = startCoroutine(_UpdateCustom()); }

void BIRaiseEventManager::dispatch(QueuedEvent& event) {
  auto it = _dictEventRaise.find(event.code);
  if (it == _dictEventRaise.end()) {
    rt::log::warn("event channel: nobody handles {} now; dropped", ToString(event.code));
    return;
  }
  // a copy: the handler may remove itself or register others
  Handler handler = it->second;
  try {
    handler(event.code, event.content, event.sender);
  } catch (const std::exception& e) {
    rt::log::error("event channel: the handler of {} failed ({}); the channel goes on", ToString(event.code), e.what());
  }
}

rt::Routine BIRaiseEventManager::_UpdateCustom() {
  co_await rt::WaitForEndOfFrame{};
  for (;;) {
    while (_queueFunc.empty()) co_await rt::WaitForEndOfFrame{};
    QueuedEvent event = std::move(_queueFunc.front());
    _queueFunc.pop_front();
    if (event.left) {
      if (_CueController) _CueController->opponentLeftRoom();
      OnOpponentLeft.Raise();
      co_await rt::WaitForEndOfFrame{};
      continue;
    }
    if (event.code == NameEventRaise::FaultEvent && _CueController) {
      // the foul is shown once the replay of the shot it follows has settled
      double until = gameObject().engine().time().unscaledTime + kFaultWaitSeconds;
      while (_CueController && _CueController->counterFixPositionMulti() != 0) {
        if (gameObject().engine().time().unscaledTime >= until) {
          rt::log::warn("event channel: the replay never settled; the foul is shown anyway");
          break;
        }
        co_await rt::WaitForEndOfFrame{};
      }
    }
    if (!HasHandler(event.code)) {
      for (EventChannelOwner* owner : {static_cast<EventChannelOwner*>(_CueController), PlayFabManager, WinnerControllerScript})
        if (owner) owner->RegisterEvent();
      co_await rt::WaitForEndOfFrame{};
    }
    dispatch(event);
    co_await rt::WaitForEndOfFrame{};
  }
}
