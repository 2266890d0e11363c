#pragma once
// What the cue shop may do to the profile: buy a normal cue with gold,
// unlock and upgrade a collection cue with pieces, choose the cue in use and
// buy a quick-chat pack. Every rule is checked here, when the change is made,
// whatever the screen's buttons showed: a second tap, a stale screen or a
// reward that arrived in between cannot spend what the player does not have.

#include <cstdint>
#include <optional>
#include <string_view>

#include "economy/cue_catalogue.h"
#include "economy/name_cue.h"

enum class ShopResult {
  Done,
  NotEnoughGold,
  NotEnoughPieces,
  AlreadyOwned,
  NotOwned,
  AlreadyInUse,
  AtMaxStars,
  /// Not something this kind of item does (gold for a collection cue, a
  /// chat pack that does not exist).
  NotForSale,
};

std::string_view ToString(ShopResult result);

class CueShop {
 public:
  /// A normal cue for its gold price: gold − price, the cue owned. Buying does not choose it.
  static ShopResult BuyNormalCue(NameCue cue);
  /// A collection cue for its unlock pieces: pieces − requirement, the cue
  /// owned with 0 stars. Unlocking does not choose it.
  static ShopResult UnlockCollectionCue(NameCue cue);
  /// One more star on an owned collection cue, for the pieces that star needs.
  /// The cue in use is written again with its new attributes.
  static ShopResult AddStar(NameCue cue);
  /// Makes an owned cue the one in use (the profile's, the match's and the backend's).
  static ShopResult UseCue(NameCue cue);
  /// A quick-chat pack for its gold price; the pack then belongs to the player.
  static ShopResult BuyChatPack(std::int32_t index);

  /// The cue's attributes now (collection cues with their stars), shop scale.
  static CueStats EffectiveAttributes(NameCue cue);
  /// Pieces the next step needs: unlocking a locked collection cue, else the
  /// next star; nothing at five stars or for a normal cue.
  static std::optional<std::int32_t> PieceRequirement(NameCue cue);
  /// Whether the cue is the one in use.
  static bool InUse(NameCue cue);
  /// The match attributes of the cue in use into GameManager (cueIndex,
  /// cuePower, cueAim, cueTime, cueBonus).
  static void TakeUsedCue();

  /// The catalogue entry (the installed catalogue; the shop needs one).
  static const CueData& Data(NameCue cue);
};
