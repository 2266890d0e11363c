#include "economy/local_ads.h"

#include <cmath>

#include "core/io_manager.h"
#include "core/json_document.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/scene_document.h"
#include "ui/scene_parts.h"

std::string_view ToString(AdsMode mode) {
  switch (mode) {
    case AdsMode::Ready: return "ready";
    case AdsMode::NoFill: return "no-fill";
    case AdsMode::Aborted: return "aborted";
  }
  return "ready";
}

// Compares with ToString, so both directions share one set of words. On an unknown word mode keeps
// its value, which Initialize relies on to keep the default.
bool ParseAdsMode(std::string_view text, AdsMode& mode) {
  for (AdsMode m : {AdsMode::Ready, AdsMode::NoFill, AdsMode::Aborted}) {
    if (text == ToString(m)) {
      mode = m;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- the panel

void AdVideoPanel::setText(rt::Text* text, const std::string& value) {
  if (text) text->setText(value);
}

void AdVideoPanel::Play(Kind kind, float seconds, float stopAt, std::function<void(bool)> done) {
  if (_showing) {
    // one video at a time: the newer request is answered at once
    if (done) done(false);
    return;
  }
  kind_ = kind;
  watched_ = false;
  left_ = seconds;
  // The callback is kept until the panel is hidden, not called when the time runs out.
  done_ = std::move(done);
  BasePopup::Show(true);
  setActive(_closeButton, true);
  setActive(_doneButton, false);
  setText(_title, kind == Kind::Rewarded ? rewardedTitle : interstitialTitle);
  setText(_message, kind == Kind::Rewarded ? watchText : interstitialText);
  routine_ = startCoroutine(run(seconds, stopAt));
}

// Counts real time in steps of 0.1 s, so a change of game time scale doesn't affect it. A negative
// stopAt means play to the end; with seconds 10 and stopAt 5 the video stops about halfway.
rt::Routine AdVideoPanel::run(float seconds, float stopAt) {
  constexpr float kTick = 0.1f;
  float played = 0;
  std::size_t picture = 0;
  float pictureShown = 0;
  if (_picture && !_pictures.empty()) _picture->sprite = _pictures.front();
  while (played < seconds) {
    if (stopAt >= 0 && played >= stopAt) {
      setText(_message, stoppedText);
      setText(_countdown, "");
      setActive(_doneButton, true);
      // Leaves watched_ false, so closing the panel after an early stop reports no reward.
      co_return;
    }
    left_ = std::max(0.0f, seconds - played);
    // Rounded up, so 4.2 s left shows as 5 and the label doesn't reach 0 while the video still
    // plays.
    int whole = static_cast<int>(std::ceil(left_));
    setText(_countdown, (kind_ == Kind::Rewarded ? "Reward in " : "Closes in ") + std::to_string(whole) + " s");
    if (_progress) _progress->fillAmount = played / seconds;
    if (_picture && _pictures.size() > 1 && pictureShown >= pictureSeconds) {
      picture = (picture + 1) % _pictures.size();
      _picture->sprite = _pictures[picture];
      pictureShown = 0;
    }
    co_await rt::WaitForSecondsRealtime{kTick};
    played += kTick;
    pictureShown += kTick;
  }
  left_ = 0;
  // Set only after the full time, for interstitials too, which is why finish also checks the kind.
  watched_ = true;
  if (_progress) _progress->fillAmount = 1;
  setText(_countdown, "");
  if (kind_ == Kind::Rewarded) setText(_message, rewardText);
  setActive(_doneButton, true);
}

void AdVideoPanel::Close() {
  if (_showing) Show(false);
}

// Every hide of a showing panel passes here, so the caller gets its answer whichever way the panel
// closes. Hiding one that isn't showing goes to the base class alone and answers nobody twice.
void AdVideoPanel::Show(bool value) {
  if (value || !_showing) {
    BasePopup::Show(value);
    return;
  }
  // Stopped first, so the routine can't go on changing the labels or watched_ after the panel is
  // closed.
  stopCoroutine(routine_);
  BasePopup::Show(false);
  finish();
}

void AdVideoPanel::finish() {
  // The callback and the result are taken out before the call, since the callback may start
  // another video, and Play overwrites both done_ and watched_.
  auto done = std::move(done_);
  done_ = nullptr;
  bool watched = watched_ && kind_ == Kind::Rewarded;
  rt::log::info("ads: the {} closed ({})", kind_ == Kind::Rewarded ? "rewarded video" : "interstitial",
                kind_ == Kind::Rewarded ? (watched ? "watched to the end" : "not watched to the end") : "seen");
  if (done) done(watched);
}

// ---------------------------------------------------------------- the service

void LocalAds::Initialize() {
  if (initialized_) return;
  // Set before the document is read, so a missing or bad one is tried once, not at each ad
  // request.
  initialized_ = true;
  if (settingsDocument.empty()) return;
  auto doc = ReadJsonDocument(gameObject().engine().assetRoot() / settingsDocument.name, "ads settings");
  if (!doc) return;
  if (auto it = doc->find("mode"); it != doc->end()) {
    if (!it->is_string() || !ParseAdsMode(it->get<std::string>(), documentMode_))
      rt::log::error("ads settings: \"mode\" must be ready, no-fill or aborted; ready stays");
  }
  auto seconds = [&](const char* name, float& out) {
    auto it = doc->find(name);
    if (it == doc->end()) return;
    // Accepts values above 0 and up to 120: 120 is taken, while 0 or 121 is logged and the earlier
    // length stays.
    if (it->is_number() && it->get<double>() > 0 && it->get<double>() <= 120) out = it->get<float>();
    else rt::log::error("ads settings: \"{}\" must be seconds from 0 to 120; {} stays", name, out);
  };
  seconds("rewardedSeconds", rewardedSeconds);
  seconds("interstitialSeconds", interstitialSeconds);
}

// Looked up on each call, so SetMode works from the next request on. A stored word that doesn't
// parse falls back to the document's mode.
AdsMode LocalAds::Mode() const {
  IOManager& io = IOManager::Instance();
  if (io.HasKey(kModeKey)) {
    AdsMode stored;
    if (ParseAdsMode(io.GetString(kModeKey, ""), stored)) return stored;
  }
  return documentMode_;
}

void LocalAds::SetMode(AdsMode mode) {
  IOManager::Instance().Set(kModeKey, std::string(ToString(mode)), true);
  rt::log::info("ads: the local videos are now {}", ToString(mode));
}

bool LocalAds::IsRewardedVideoReady() const { return Mode() != AdsMode::NoFill; }
bool LocalAds::IsInterstitialReady() const { return Mode() != AdsMode::NoFill; }

AdVideoPanel* LocalAds::panel() {
  if (panel_) return panel_;
  if (panelTemplate.empty()) return nullptr;
  // under the service's object: kept across scene loads with it
  if (rt::GameObject* made = rt::instantiate(panelTemplate, &transform())) {
    panel_ = made->getComponentInChildren<AdVideoPanel>(true);
    if (!panel_) rt::log::error("ads: the template {} has no AdVideoPanel", panelTemplate.name);
  }
  return panel_;
}

// Without a video or a panel the callback gets false at once, so the caller is answered on this
// path too.
void LocalAds::ShowRewardedVideo(std::function<void(bool)> done) {
  AdVideoPanel* p = IsRewardedVideoReady() ? panel() : nullptr;
  if (!p) {
    if (done) done(false);
    return;
  }
  // Aborted counts as ready but stops halfway: a 10 s video stops at 5 s. The -1 means no early
  // stop.
  float stopAt = Mode() == AdsMode::Aborted ? rewardedSeconds / 2 : -1.0f;
  p->Play(AdVideoPanel::Kind::Rewarded, rewardedSeconds, stopAt, std::move(done));
}

// Plays in full even in the Aborted mode, and has no callback because nothing is earned.
void LocalAds::ShowInterstitial() {
  if (!IsInterstitialReady()) return;
  if (AdVideoPanel* p = panel()) p->Play(AdVideoPanel::Kind::Interstitial, interstitialSeconds, -1.0f, nullptr);
}
