#pragma once
// Names under which the player profile is kept in the store. The text, not
// the constant's name, is what gets scrambled and stored, so these texts must
// never change: a changed text loses every player's value.

#include <cstdint>
#include <string_view>

namespace GameConfig {
namespace KEY_PLAYER {

inline constexpr std::string_view KEY_BILL_AVATAR_USING = "BILL_KEY_AVATAR_USING";
inline constexpr std::string_view KEY_BILL_NAME_USING = "KEY_BILL_NAME_USING";
inline constexpr std::string_view KEY_BILL_GOLD_HAVE = "KEY_BILL_GOLD_HAVE";
inline constexpr std::string_view KEY_BILL_OWNED_CUE = "KEY_BILL_OWNED_CUE";
inline constexpr std::string_view KEY_BILL_CUE_PIECES = "KEY_BILL_CUE_PIECES";
inline constexpr std::string_view KEY_BILL_COLLECTION_CUE_STAR = "KEY_BILL_COLLECTION_CUE_STAR";
inline constexpr std::string_view KEY_BILL_GOLD_EARN_TO_SHOW_RATING_POPUP = "KEY_BILL_GOLD_EARN_TO_SHOW_RATING_POPUP";
inline constexpr std::string_view KEY_BILL_MATCH_WON = "KEY_BILL_MATCH_WON";
inline constexpr std::string_view KEY_BILL_RATING_POPUP_SHOWED = "KEY_BILL_RATING_POPUP_SHOWED";
inline constexpr std::string_view KEY_BILL_LAST_DAY_LOGIN = "KEY_BILL_LAST_DAY_LOGIN";
inline constexpr std::string_view KEY_BILL_DAILY_REWARD_RECEIVED = "KEY_BILL_DAILY_REWARD_RECEIVED";
inline constexpr std::string_view KEY_BILL_FREE_SPIN_LUCKY_WHEEL_DAILY = "KEY_BILL_FREE_SPIN_LUCKY_WHEEL_DAILY";
inline constexpr std::string_view KEY_BILL_WATCH_ADS_COUNT_LUCKY_WHEEL = "KEY_BILL_WATCH_ADS_LUCKY_WHEEL_COUNT";
inline constexpr std::string_view KEY_BILL_GEM_HAVE = "KEY_BILL_GEM_HAVE";
// Ours: the cue in use and the chat packs bought (the backend keeps them too,
// but an offline player must not lose them), and the full UTC dates the
// daily counters belong to (a day of the month alone cannot tell this month
// from the next).
inline constexpr std::string_view KEY_BILL_USED_CUE = "KEY_BILL_USED_CUE";
inline constexpr std::string_view KEY_BILL_OWNED_CHATS = "KEY_BILL_OWNED_CHATS";
inline constexpr std::string_view KEY_BILL_LAST_DATE_LOGIN = "KEY_BILL_LAST_DATE_LOGIN";
inline constexpr std::string_view KEY_BILL_LUCKY_WHEEL_DATE = "KEY_BILL_LUCKY_WHEEL_DATE";

// Not profile values: the power meter's press-delay timer name, and two
// names nothing reads.
inline constexpr std::string_view KEY_BILL_CAN_USE_SHOT_POWER = "KEY_BILL_CAN_USE_SHOT_POWER";
inline constexpr std::string_view KEY_FIRST_TIME_TO_PLAY = "KEY_FIRST_TIME_TO_PLAY";
inline constexpr std::string_view KEY_BILL_TIME_TO_FREE_GOLD = "KEY_BILL_TIME_TO_FREE_GOLD";

}  // namespace KEY_PLAYER

}  // namespace GameConfig
