#include "ui/rewarded_video.h"

namespace {
RewardedVideoService* gService = nullptr;
}

Notification<bool> RewardedVideo::EventMoreRewardComplete;

RewardedVideoService* RewardedVideo::service() { return gService; }
void RewardedVideo::setService(RewardedVideoService* service) { gService = service; }
bool RewardedVideo::ready() { return gService && gService->IsRewardBasedVideoReady(); }
