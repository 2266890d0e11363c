#pragma once
// The player's records on the backend: their keys and the text form of each
// value, read and written here only. Other players read these records too,
// so the forms are fixed. Reading never throws: text that is not in its
// form reads as nothing, and the caller keeps its own value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/used_cue.h"

namespace records {

inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kGems = "Gems";
inline constexpr const char* kCues = "Cues";
inline constexpr const char* kChats = "Chats";
inline constexpr const char* kUsedCue = "UsedCue";
inline constexpr const char* kFirstTitleLogin = "FirstTitleLogin";
inline constexpr const char* kPieceCue = "PieceCue";
inline constexpr const char* kCueStar = "CueStar";
inline constexpr const char* kLoggedType = "LoggedType";
inline constexpr const char* kPlayerName = "PlayerName";
inline constexpr const char* kPlayerAvatarUrl = "PlayerAvatarUrl";

inline constexpr const char* kGuest = "Guest";
inline constexpr const char* kEmailAccount = "EmailAccount";
inline constexpr const char* kFacebook = "Facebook";

/// The cue in use and its text form are the profile's (economy/used_cue.h).
using ::UsedCue;

/// Gold in decimal; nothing for a sign, blanks or anything beyond 64 bits.
std::optional<std::uint64_t> ParseCoins(std::string_view text);

/// The entries of an owned-cue list ('0';'3'); nothing when one is not a
/// quoted cue number.
std::optional<std::vector<std::string>> ParseCueList(std::string_view text);
/// The remote entries the local list does not hold, in remote order (a
/// quoted entry is looked for as written, so '1' is not found in '11').
std::vector<std::string> CuesMissingFrom(std::string_view local, const std::vector<std::string>& remote);

}  // namespace records
