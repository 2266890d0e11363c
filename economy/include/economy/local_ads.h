#pragma once
// The game's own advertising service: a video is a panel in the game that
// counts down (our own promotion pictures play in it) and can be closed
// early, which is "not watched". A setting chooses what it answers, so every
// branch a real network can take is there for a player and a test:
//   ready   - a video is always ready and plays to the end;
//   no-fill - no video and no interstitial are ever ready;
//   aborted - a video starts, then stops half-way by itself (not watched).
// The setting is the stored "LOCAL_ADS_MODE" ("pool --ads MODE" or the
// settings popup sets it), else the mode of data/ads.json.

#include <functional>
#include <string>
#include <vector>

#include "economy/ads_service.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "ui/base_popup.h"

namespace rt {
class GameObject;
class Image;
class Text;
}  // namespace rt

/// The panel a video plays in: a popup (the back key closes it early).
class AdVideoPanel : public BasePopup {
 public:
  enum class Kind { Rewarded, Interstitial };

  rt::Text* _title = nullptr;
  rt::Text* _message = nullptr;
  rt::Text* _countdown = nullptr;
  /// Filled left to right as the video plays.
  rt::Image* _progress = nullptr;
  /// The X: closes at any time (a rewarded video closed early is not watched).
  rt::GameObject* _closeButton = nullptr;
  /// CLOSE, shown once the video has ended or stopped.
  rt::GameObject* _doneButton = nullptr;
  /// The promotion pictures the "video" shows in turn.
  rt::Image* _picture = nullptr;
  std::vector<rt::AssetRef> _pictures;
  float pictureSeconds = 3;
  std::string rewardedTitle = "SPONSORED VIDEO";
  std::string interstitialTitle = "ADVERTISEMENT";
  std::string watchText = "Watch to the end for your reward";
  std::string rewardText = "Reward earned!";
  std::string stoppedText = "The video stopped playing. No reward this time.";
  std::string interstitialText = "Baize & Brass: four tables, from Macao to Cairo";

  const char* typeName() const override { return "AdVideoPanel"; }

  /// Plays a video of `seconds` (real time); with stopAt >= 0 it stops by
  /// itself after that many seconds. `done` runs once, when the panel closes.
  void Play(Kind kind, float seconds, float stopAt, std::function<void(bool watched)> done);
  /// The X or CLOSE: ends the video now.
  void Close();
  void Show(bool value) override;
  bool playing() const { return _showing; }
  /// Seconds of the video still to play.
  float secondsLeft() const { return left_; }

 private:
  rt::Routine run(float seconds, float stopAt);
  void finish();
  void setText(rt::Text* text, const std::string& value);

  Kind kind_ = Kind::Rewarded;
  float left_ = 0;
  bool watched_ = false;
  std::function<void(bool)> done_;
  rt::RoutineId routine_{};
};

class LocalAds : public rt::Behaviour, public AdsService {
 public:
  rt::TemplateRef panelTemplate{"templates/ad_video_panel.json"};
  rt::AssetRef settingsDocument{"data/ads.json"};
  float rewardedSeconds = 15;
  float interstitialSeconds = 5;

  const char* typeName() const override { return "LocalAds"; }

  /// The mode in force: the stored setting, else the document's (ready).
  AdsMode Mode() const;
  /// Stores the mode for this and later runs.
  static void SetMode(AdsMode mode);
  static constexpr const char* kModeKey = "LOCAL_ADS_MODE";

  void Initialize() override;
  bool IsRewardedVideoReady() const override;
  bool IsInterstitialReady() const override;
  void ShowRewardedVideo(std::function<void(bool watched)> done) override;
  void ShowInterstitial() override;
  /// The panel, made from the template on first use (null if it cannot be).
  AdVideoPanel* panel();
  /// The panel if it was made; never makes one.
  AdVideoPanel* madePanel() const { return panel_; }

 private:
  AdsMode documentMode_ = AdsMode::Ready;
  bool initialized_ = false;
  AdVideoPanel* panel_ = nullptr;
};
