#pragma once
// The player's profile: gold, gems, owned cues, collection pieces and stars,
// avatar, name, the wheel's and daily reward's counters and the rating
// prompt's counters. Everything lasting goes through the store (IOManager);
// gold, gems and the counters are read from the store on every access, the
// rest is held in memory and written through on every change.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "economy/name_cue.h"
#include "economy/piece_cue.h"
#include "economy/used_cue.h"
#include "match/enums.h"

class ProfileOnlineSync;

class DataManager {
 public:
  using UtcClock = std::function<std::chrono::system_clock::time_point()>;

  /// The profile, created on first use.
  static DataManager& Instance();

  /// Forgets the profile so the next Instance() builds it again from the
  /// store, as a restart would. For tests.
  static void ResetInstance();

  /// The clock the profile reads the UTC date from when it is built
  /// (default: the system clock). For tests.
  static void SetUtcClock(UtcClock clock);
  /// Now, on that clock; the daily features count their days by it.
  static std::chrono::system_clock::time_point UtcNow();
  /// Today's day of the month (1-31), UTC.
  static std::int32_t UtcDayOfMonth();
  /// Today as a count of days since 1970-01-01, UTC: tells a month apart from the next.
  static std::int32_t UtcDayNumber();
  /// Seconds since the last UTC midnight (0-86399).
  static std::int32_t SecondsSinceUtcMidnight();

  /// The online session the profile pushes its changes to; null = offline.
  void SetOnlineSync(ProfileOnlineSync* sync) { onlineSync_ = sync; }

  std::uint64_t GoldHave();
  void GoldHave(std::uint64_t gold);
  void AddGold(std::uint64_t goldAdd);
  /// Takes goldSub away, never going below zero.
  void SubGold(std::uint64_t goldSub);

  std::uint64_t GemHave();
  void GemHave(std::uint64_t gem);

  /// Owned cues as quoted indexes joined by ';', e.g. '0';'3';'5'.
  const std::string& OwnedCue() const { return _ownedCue; }
  void OwnedCue(std::string ownedCue);
  /// Appends the cue to the owned list (callers check ownership first).
  void AddBoughtCue(std::int32_t index);
  /// Whether the owned list holds the cue ('1' is not found in '10').
  bool IsOwnedCue(std::int32_t index) const;

  std::int32_t AvatarUsing() const { return _avatarUsing; }
  void AvatarUsing(std::int32_t avatar);
  std::int32_t AvatarOpponentUsing() const { return _avatarOpponentUsing; }
  void AvatarOpponentUsing(std::int32_t avatar);
  /// The player's one display name: the menu, the settings, the match and
  /// the winner scene all show this. A new profile is given NewPlayerName().
  const std::string& NameUsing() const { return _nameUsing; }
  void NameUsing(std::string name);
  /// "User" and six digits 0-8 from the game's random source: the name of a
  /// player who has not chosen one (the guest login gives the same kind).
  static std::string NewPlayerName();
  static constexpr int kNewNameDigits = 6;

  /// The pieces held; the login merge may change it directly.
  ::PieceCue& PieceCue() { return _pieceCue; }
  /// Pieces of a collection cue; -1 (and a log line) for a normal cue.
  std::int32_t GetPieceQuantity(NameCue nameCue);
  void AddPieceCue(NameCue nameCue, std::int32_t quantity);
  void SubPieceCue(NameCue nameCue, std::int32_t quantity);

  ::CollectionCueStar& CollectionCueStars() { return _collectionCueStar; }
  /// Stars of a collection cue; -1 (and a log line) for a normal cue.
  std::int32_t GetStar(NameCue nameCue);
  void SetStarCue(NameCue nameCue, std::int32_t star);

  std::int32_t LastDayLogin();
  void LastDayLogin(std::int32_t day);
  std::int32_t DailyRewardReceived();
  /// save = false leaves the write to the next save (one save with the prize it counts).
  void DailyRewardReceived(std::int32_t count, bool save = true);
  bool FreeSpinLuckyWheelDaily();
  void FreeSpinLuckyWheelDaily(bool available);
  std::int32_t WatchAdsCountLuckyWheel();
  void WatchAdsCountLuckyWheel(std::int32_t count);
  /// On the first call of a UTC day (the wheel keeps its own date, so a
  /// restart on the same day changes nothing), gives the wheel its free spin
  /// back and its advert count to zero. True when it did.
  bool RenewLuckyWheelDay();
  /// The day number (UtcDayNumber) the daily reward count belongs to; 0 when none was kept.
  std::int32_t LastDateLogin();
  void LastDateLogin(std::int32_t dayNumber);

  /// The cue the player plays with; Classic until another is chosen.
  const ::UsedCue& UsedCue() const { return _usedCue; }
  /// Makes the cue the one in use: kept, stored and (with push) sent to the backend.
  void UsedCue(const ::UsedCue& cue, bool push = true);
  /// The chat packs bought, as ";'n'" per pack (";'0';'3'"); "" for none.
  const std::string& OwnedChats() const { return _ownedChats; }
  bool IsOwnedChat(std::int32_t index) const;
  /// Records a chat pack as bought: stored, sent to the backend.
  void AddBoughtChat(std::int32_t index);
  /// The whole list (the login's merge); stored, not sent back.
  void OwnedChats(std::string chats);

  /// Table stake -> room: 200 MaCao, 1000 Paris, 5000 NewYork, 20000 Cairo.
  const std::map<std::int32_t, RoomName>& ConvertPayoutToRoomName() const { return _dictPayoutToRoomName; }

  void AddGoldShowRatingPopup(std::uint64_t gold);
  void IncreaseMatchWon();
  void IncreaseTimeRatingPopupShow(std::int32_t times);
  /// Whether the rating prompt may show now; resets the counters that made
  /// it due.
  bool IsShowRatingPopup();

  /// Store name beside a profile value where text that could not be read is
  /// kept for recovery.
  static std::string UnreadableKey(std::string_view key);

 private:
  DataManager();

  // Reads an unsigned 64-bit decimal text; unreadable text is kept aside,
  // replaced by fallback and reported.
  std::uint64_t readUnsigned(std::string_view key, std::string_view defaultText, std::uint64_t fallback);
  // The text stored under key, or defaultText when there is none. A number
  // stored there instead is kept aside like unreadable text, replaced by
  // `replacement` and reported; the answer is then nothing.
  std::optional<std::string> readText(std::string_view key, std::string_view defaultText,
                                      const std::string& replacement);
  // `what` describes the value for the log; empty: the text itself.
  void keepUnreadable(std::string_view key, const std::string& text, const std::string& replacement,
                      bool save, const std::string& what = "");
  template <class Record>
  Record readRecord(std::string_view key);
  std::uint64_t ratingGold();

  static std::unique_ptr<DataManager> _instance;
  std::int32_t _avatarUsing = 0;
  std::int32_t _avatarOpponentUsing = 0;
  std::string _nameUsing;
  std::uint64_t _goldHave = 0;
  std::uint64_t _gemHave = 0;
  std::string _ownedCue;
  ::PieceCue _pieceCue;
  ::CollectionCueStar _collectionCueStar;
  std::map<std::int32_t, RoomName> _dictPayoutToRoomName;
  ::UsedCue _usedCue;
  std::string _ownedChats;
  ProfileOnlineSync* onlineSync_ = nullptr;
};
