#pragma once
// What the game asks of an advertising service: rewarded videos (watched
// to the end or not), interstitials and banners. The game ships a local
// service of its own (LocalAds); a network's service would sit behind the
// same calls.

#include <functional>
#include <string_view>

/// Where a banner goes.
enum class AdPosition { Top = 0, Bottom = 1 };

/// How the local service behaves, so every answer a real network gives can
/// be met: a video to show, none to show, or a video that stops part-way.
enum class AdsMode { Ready = 0, NoFill = 1, Aborted = 2 };

std::string_view ToString(AdsMode mode);
/// "ready", "no-fill" or "aborted"; false for anything else.
bool ParseAdsMode(std::string_view text, AdsMode& mode);

class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual void Initialize() {}
  virtual bool IsRewardedVideoReady() const = 0;
  virtual bool IsInterstitialReady() const = 0;
  /// Plays a rewarded video; `done` gets true when it was watched to the end.
  virtual void ShowRewardedVideo(std::function<void(bool watched)> done) = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowBanner(AdPosition) {}
  virtual void HideBanner() {}
};
