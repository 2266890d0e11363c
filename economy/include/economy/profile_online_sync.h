#pragma once
// What the profile asks of the online session when a value changes. The
// online layer sits above the profile, so it registers itself here at
// start-up (DataManager::SetOnlineSync); without one the profile is offline.

#include <string>

#include "economy/piece_cue.h"
#include "economy/used_cue.h"

class ProfileOnlineSync {
 public:
  virtual ~ProfileOnlineSync() = default;

  /// Whether the device has any network reachability.
  virtual bool HasNetworkReachability() const = 0;
  /// Write the "Coins" record with the profile's gold.
  virtual void updateCoinRequest() = 0;
  /// Write the "Gems" record with the profile's gems.
  virtual void UpdateGemRequest() = 0;
  /// Write the "Cues" record with the owned-cue list.
  virtual void updateBoughtCues() = 0;
  /// Write the "PieceCue" record.
  virtual void UpdatePieceCue(const PieceCue& pieceCue) = 0;
  /// Write the "CueStar" record.
  virtual void UpdateStarCue(const CollectionCueStar& cueStar) = 0;
  /// Write the "UsedCue" record with the cue in use.
  virtual void UpdateUsedCue(const UsedCue& /*cue*/) {}
  /// Write the "Chats" record with the chat packs bought.
  virtual void UpdateBoughtChats(const std::string& /*ownedChats*/) {}
};
