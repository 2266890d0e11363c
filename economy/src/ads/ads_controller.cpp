/*
 * Keeps one controller for the whole run, hands each ad request to the AdsService component on its
 * own object, and raises what a rewarded video answers through static notifications, a separate
 * set for each way of asking. Instance finds or makes the controller, awake registers it and keeps
 * it across scene loads, and onDestroy lets go of it so a later call can make another. Requests go
 * through resolved, which picks the service on first use.
 */
#include "economy/ads_controller.h"

#include "economy/local_ads.h"
#include "match/game_manager.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"

Notification<bool> AdsController::EventRewardComplete;
Notification<bool> AdsController::EventMoreRewardComplete;
Notification<bool> AdsController::EventDailyRewardComplete;
Notification<bool> AdsController::EventTakeSpinLuckyWheel;
bool AdsController::applicationIsQuitting = false;
AdsController* AdsController::_instance = nullptr;

AdsController* AdsController::Instance() {
  // Callers must expect null, both once the game is quitting and while no engine exists.
  if (applicationIsQuitting || !rt::Engine::exists()) return nullptr;
  if (_instance) return _instance;
  rt::Engine& engine = rt::Engine::current();
  std::size_t found = 0;
  for (const auto& o : engine.objects()) {
    if (o->destroyed()) continue;
    if (auto* c = o->getComponent<AdsController>()) {
      // The first live controller found is kept; the count only decides whether to log or to make
      // one.
      if (!_instance) _instance = c;
      ++found;
    }
  }
  if (found == 1) {
    rt::log::info("[Singleton] Using instance already created: {}", _instance->gameObject().name());
  } else if (found == 0) {
    rt::GameObject& o = engine.createObject("AdsController");
    // The service goes on before the controller, so it is there when resolved looks for it.
    o.addComponent<LocalAds>();
    _instance = &o.addComponent<AdsController>();
  }
  return _instance;
}

void AdsController::awake() {
  if (_instance && _instance != this) {
    // every scene may bring one; the first stays for the whole run
    rt::destroy(gameObject());
    return;
  }
  _instance = this;
  GameManager::Instance().setAdsController(this);
  rt::dontDestroyOnLoad(gameObject());
}

void AdsController::start() {
  if (AdsService* s = resolved()) s->Initialize();
}

// The flag is static and can outlive a run, so an enabled controller clears it and Instance
// answers again.
void AdsController::onEnable() { applicationIsQuitting = false; }

void AdsController::onDestroy() {
  // A duplicate that awake threw away stops here and leaves the kept controller registered.
  if (_instance != this) return;
  _instance = nullptr;
  if (GameManager::Instance().AdsController() == this) GameManager::Instance().setAdsController(nullptr);
  // only the game's end stops new controllers; a destroyed one (a switch of
  // user) is made again when next asked for
  applicationIsQuitting = gameObject().engine().quitRequested();
}

// LocalAds is preferred; otherwise the first behaviour that implements AdsService is taken and
// cached. Initialize is called on each request, so a service must accept repeated calls, as
// LocalAds does.
AdsService* AdsController::resolved() {
  if (!service) service = gameObject().getComponent<LocalAds>();
  if (!service) {
    for (auto* c : gameObject().getComponents<rt::Behaviour>()) {
      if (auto* s = dynamic_cast<AdsService*>(c)) {
        service = s;
        break;
      }
    }
  }
  if (service) service->Initialize();
  return service;
}

bool AdsController::IsRewardBasedVideoReady() const {
  auto* self = const_cast<AdsController*>(this);
  AdsService* s = self->resolved();
  return s && s->IsRewardedVideoReady();
}

bool AdsController::IsInterstitialReady() const {
  auto* self = const_cast<AdsController*>(this);
  AdsService* s = self->resolved();
  return s && s->IsInterstitialReady();
}

// With no video ready this returns without raising anything, so a listener gets no answer. The
// callback captures nothing and so doesn't depend on the controller still being alive.
void AdsController::ShowRewardBasedVideo() {
  AdsService* s = resolved();
  if (!s || !s->IsRewardedVideoReady()) return;
  s->ShowRewardedVideo([](bool watched) {
    EventRewardComplete.Raise(watched);
    EventMoreRewardComplete.Raise(watched);
  });
}

void AdsController::ShowDailyRewardVideo() {
  AdsService* s = resolved();
  if (!s || !s->IsRewardedVideoReady()) return;
  s->ShowRewardedVideo([](bool watched) { EventDailyRewardComplete.Raise(watched); });
}

void AdsController::ShowRewardBasedVideoTakeSpin() {
  AdsService* s = resolved();
  if (!s || !s->IsRewardedVideoReady()) return;
  s->ShowRewardedVideo([](bool watched) { EventTakeSpinLuckyWheel.Raise(watched); });
}

void AdsController::ShowInterstitial() {
  AdsService* s = resolved();
  if (s && s->IsInterstitialReady()) s->ShowInterstitial();
}

void AdsController::ShowBanner(AdPosition position) {
  if (AdsService* s = resolved()) s->ShowBanner(position);
}

void AdsController::HideBanner() {
  if (AdsService* s = resolved()) s->HideBanner();
}

void AdsController::destroy() { rt::destroy(gameObject()); }
