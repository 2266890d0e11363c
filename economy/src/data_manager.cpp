/*
 * Keeps the player's profile: currencies, cues, pieces, stars, chat packs, name, avatar and
 * counters, stored in IOManager under the KEY_PLAYER keys. The constructor loads much of it into
 * memory; setters for cached values update both the store and the copy, and some then tell
 * onlineSync_ when one is attached. Text values are read through readText, readUnsigned and
 * readRecord, which move what they cannot read to a side key and carry on with a replacement. The
 * daily and rating counters have no copy in memory and go to the store on each call.
 */
#include "economy/data_manager.h"

#include <charconv>
#include <limits>

#include "core/io_manager.h"
#include "economy/chat_packs.h"
#include "economy/cue_catalogue.h"
#include "economy/game_config.h"
#include "economy/profile_online_sync.h"
#include "match/static_strings.h"
#include "runtime/log.h"
#include "runtime/random.h"

namespace {

namespace K = GameConfig::KEY_PLAYER;

// A function-local static is built on first use, so the clock is ready however early in start-up
// the time is asked for.
DataManager::UtcClock& clockSlot() {
  static DataManager::UtcClock clock;
  return clock;
}

// Takes plain decimal digits only: empty text, a sign, a space or a value over 64 bits gives
// nullopt. from_chars reports success after reading just the leading digits, so the end pointer is
// checked too: "12" gives 12, but "12a" stops at the a and is refused.
std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Relies on the normal cues filling the enum from 0 up to Aquamarine. One added after Aquamarine
// would not count as normal, and without a field of its own GetPieceQuantity would give 0 for it
// and not -1.
bool isNormalCue(NameCue cue) {
  auto i = static_cast<std::int32_t>(cue);
  return i >= 0 && i <= static_cast<std::int32_t>(NameCue::Aquamarine);
}

// Piece counts have no bounds, but must not overflow.
std::int32_t addClamped(std::int32_t a, std::int64_t b) {
  // Adding in 64 bits lets the overflow be seen: 2147483647 + 1 becomes 2147483648, which is over
  // the limit, so 2147483647 is returned.
  std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

void logNotCollection(NameCue cue) { rt::log::info("{} not collection cue", ToString(cue)); }

// Classic as the catalogue has it (no catalogue: all zero).
UsedCue firstCue() {
  UsedCue cue;
  if (const CueCatalogue* catalogue = CueCatalogue::Current()) {
    CueProperties p = ToMatchAttributes(NameCue::Classic, catalogue->Cue(NameCue::Classic).base);
    cue = {p.Index, p.Force, p.Aim, p.Time, p.Bonus};
  }
  return cue;
}


}  // namespace

std::unique_ptr<DataManager> DataManager::_instance;

// The first call builds the instance and so loads the profile. After ResetInstance the next call
// loads it again from the store, and references taken before the reset no longer point to a live
// object.
DataManager& DataManager::Instance() {
  if (!_instance) _instance.reset(new DataManager());
  return *_instance;
}

void DataManager::ResetInstance() { _instance.reset(); }

void DataManager::SetUtcClock(UtcClock clock) { clockSlot() = std::move(clock); }

// A clock set through SetUtcClock wins; while the slot is empty the system clock is used. The day
// and second helpers below all ask here, so one replaced clock moves them together.
std::chrono::system_clock::time_point DataManager::UtcNow() {
  return clockSlot() ? clockSlot()() : std::chrono::system_clock::now();
}

// Gives 1 to 31 and repeats each month: 5 March and 5 April both give 5, while UtcDayNumber tells
// them apart.
std::int32_t DataManager::UtcDayOfMonth() {
  std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(UtcNow())};
  return static_cast<std::int32_t>(static_cast<unsigned>(today.day()));
}

// Whole days since 1 January 1970, so 2 January 1970 is 1. RenewLuckyWheelDay reads 0 as "no date
// kept".
std::int32_t DataManager::UtcDayNumber() {
  return static_cast<std::int32_t>(std::chrono::floor<std::chrono::days>(UtcNow()).time_since_epoch().count());
}

std::int32_t DataManager::SecondsSinceUtcMidnight() {
  // The time is read once for both sides of the subtraction. With two reads, midnight could fall
  // between them and the result would leave the range 0 to 86399. At 01:00:05 the result is 3605.
  auto now = UtcNow();
  return static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(now - std::chrono::floor<std::chrono::days>(now)).count());
}

// Takes one random draw for each of the kNewNameDigits digits, so every call moves a seeded
// sequence on by that many.
std::string DataManager::NewPlayerName() {
  std::string name = "User";
  for (int i = 0; i < kNewNameDigits; ++i) name += static_cast<char>('0' + rt::Random::range(0, 9));
  return name;
}

std::string DataManager::UnreadableKey(std::string_view key) { return std::string(key) + "_UNREADABLE"; }

// Loading may also write: a missing name, a replaced value or a renewed wheel day goes straight to
// the store. Gems are not loaded here; GemHave reads them when asked.
DataManager::DataManager()
    : _ownedCue("'0'"),
      _dictPayoutToRoomName{{200, RoomName::MaCao}, {1000, RoomName::Paris}, {5000, RoomName::NewYork},
                            {20000, RoomName::Cairo}} {
  IOManager& io = IOManager::Instance();
  _avatarUsing = io.GetInt(K::KEY_BILL_AVATAR_USING, 0);
  // Drawn every time, needed or not, so a seeded run takes the same draws
  // after this whether the player is new or not.
  std::string newName = NewPlayerName();
  if (io.HasKey(K::KEY_BILL_NAME_USING)) _nameUsing = io.GetString(K::KEY_BILL_NAME_USING, "");
  // A new player (or one an older build left without a name) gets the name
  // the guest login would give, kept at once so every screen shows this one.
  if (_nameUsing.empty()) NameUsing(std::move(newName));
  _goldHave = readUnsigned(K::KEY_BILL_GOLD_HAVE, "1000", static_cast<std::uint64_t>(StaticStrings::initCoinsCount));
  // Owned cues are quoted indices joined by semicolons, such as '0';'3'. value_or steps in when
  // readText found a number under the key and has already stored the replacement.
  _ownedCue = readText(K::KEY_BILL_OWNED_CUE, "'0'", "'0'").value_or("'0'");
  _pieceCue = readRecord<::PieceCue>(K::KEY_BILL_CUE_PIECES);
  _collectionCueStar = readRecord<::CollectionCueStar>(K::KEY_BILL_COLLECTION_CUE_STAR);

  // Classic is set first, so an empty, unparsable or unowned stored cue leaves it in use.
  // IsOwnedCue searches _ownedCue, so the owned list must be loaded before this point.
  _usedCue = firstCue();
  std::string used = readText(K::KEY_BILL_USED_CUE, "", "").value_or("");
  if (!used.empty()) {
    // Inside the class, UsedCue names the method, so the record type needs the leading ::.
    auto cue = ::UsedCue::Parse(used);
    if (cue && IsOwnedCue(cue->index)) _usedCue = *cue;
    else rt::log::warn("profile: the cue in use (\"{}\") is not an owned cue; playing with Classic", used);
  }
  _ownedChats = readText(K::KEY_BILL_OWNED_CHATS, "", "").value_or("");
  if (!IsChatPackList(_ownedChats)) {
    rt::log::warn("profile: the chat packs bought (\"{}\") cannot be read; none are taken as bought", _ownedChats);
    // Clears only the copy in memory; the stored text stays until OwnedChats next writes the key.
    _ownedChats.clear();
  }

  // A new UTC day gives the wheel its free spin and advert count back.
  RenewLuckyWheelDay();
}

// Puts text aside under the side key and the replacement under the real one, so the next load
// finds a readable value. If what is not empty, the log shows it in place of the quoted text.
void DataManager::keepUnreadable(std::string_view key, const std::string& text, const std::string& replacement,
                                 bool save, const std::string& what) {
  IOManager& io = IOManager::Instance();
  std::string asideKey = UnreadableKey(key);
  std::string kept = io.GetString(asideKey, "");
  // Earlier unreadable values stay: one per line, oldest first.
  kept = kept.empty() ? text : kept + "\n" + text;
  // The copy is set first without asking for a save. The write after it asks for one if save is
  // true, when both values are in place.
  io.Set(asideKey, kept, false);
  io.Set(key, replacement, save);
  // Shortens the logged text only; the side key gets the full value.
  constexpr std::size_t kShown = 200;
  std::string shown = text.size() > kShown ? text.substr(0, kShown) + "..." : text;
  rt::log::error("profile value {} could not be read ({}); kept it under {} and continuing with {}", key,
                 what.empty() ? "\"" + shown + "\"" : what, asideKey, replacement);
}

// A nullopt means a number stood where text belongs and the replacement is already stored, so the
// caller must not call keepUnreadable again.
std::optional<std::string> DataManager::readText(std::string_view key, std::string_view defaultText,
                                                 const std::string& replacement) {
  IOManager& io = IOManager::Instance();
  if (auto number = io.StoredIntegerInPlaceOfText(key)) {
    std::string text = std::to_string(*number);
    keepUnreadable(key, text, replacement, true, "the number " + text + " where text belongs");
    return std::nullopt;
  }
  return io.GetString(key, defaultText);
}

// The default text is parsed like stored text, so it has to be plain digits, or a missing key
// would be handled as an unreadable one.
std::uint64_t DataManager::readUnsigned(std::string_view key, std::string_view defaultText, std::uint64_t fallback) {
  std::optional<std::string> text = readText(key, defaultText, std::to_string(fallback));
  if (!text) return fallback;
  if (auto value = parseUnsigned(*text)) return *value;
  keepUnreadable(key, *text, std::to_string(fallback), true);
  return fallback;
}

template <class Record>
Record DataManager::readRecord(std::string_view key) {
  Record record;
  std::optional<std::string> text = readText(key, Record{}.ToJson(), record.ToJson());
  // The replacement is made from record as FromJson left it, so the stored text matches what is
  // returned.
  if (text && !Record::FromJson(*text, record)) keepUnreadable(key, *text, record.ToJson(), true);
  return record;
}

// ---- gold and gems ----

std::uint64_t DataManager::GoldHave() {
  // Reads the store afresh on each call and falls back on the last known amount, not the starting
  // one, when the text cannot be read.
  _goldHave = readUnsigned(K::KEY_BILL_GOLD_HAVE, std::to_string(static_cast<std::uint64_t>(StaticStrings::initCoinsCount)), _goldHave);
  return _goldHave;
}

void DataManager::GoldHave(std::uint64_t gold) {
  IOManager::Instance().Set(K::KEY_BILL_GOLD_HAVE, std::to_string(gold), true);
  _goldHave = gold;
  // By now the store and the copy both hold the new amount, so a sync that reads it back gets that
  // one. Without a network no request goes out, but the amount is kept.
  if (onlineSync_ && onlineSync_->HasNetworkReachability()) onlineSync_->updateCoinRequest();
}

void DataManager::AddGold(std::uint64_t goldAdd) { GoldHave(GoldHave() + goldAdd); }

void DataManager::SubGold(std::uint64_t goldSub) {
  std::uint64_t gold = GoldHave();
  // Unsigned subtraction would wrap to a huge number, so 300 less 500 is set to 0.
  GoldHave(goldSub < gold ? gold - goldSub : 0);
}

std::uint64_t DataManager::GemHave() {
  _gemHave = readUnsigned(K::KEY_BILL_GEM_HAVE, "0", _gemHave);
  return _gemHave;
}

void DataManager::GemHave(std::uint64_t gem) {
  IOManager::Instance().Set(K::KEY_BILL_GEM_HAVE, std::to_string(gem), true);
  _gemHave = gem;
  if (onlineSync_ && onlineSync_->HasNetworkReachability()) onlineSync_->UpdateGemRequest();
}

// ---- owned cues, avatar, name ----

void DataManager::OwnedCue(std::string ownedCue) {
  _ownedCue = std::move(ownedCue);
  IOManager& io = IOManager::Instance();
  io.Set(K::KEY_BILL_OWNED_CUE, _ownedCue, true);
  io.SaveAll();
  // Unlike the gold and gem setters, this does not ask about the network first.
  if (onlineSync_) onlineSync_->updateBoughtCues();
}

// Adds without looking for the index first, so a second purchase repeats the entry; IsOwnedCue
// answers the same either way. "'0'" with 3 added becomes "'0';'3'".
void DataManager::AddBoughtCue(std::int32_t index) { OwnedCue(_ownedCue + ";'" + std::to_string(index) + "'"); }

bool DataManager::IsOwnedCue(std::int32_t index) const {
  // The quotes are part of the search, so 1 is not found inside '12'.
  return _ownedCue.find("'" + std::to_string(index) + "'") != std::string::npos;
}

void DataManager::AvatarUsing(std::int32_t avatar) {
  if (avatar == _avatarUsing) return;
  _avatarUsing = avatar;
  IOManager& io = IOManager::Instance();
  io.Set(K::KEY_BILL_AVATAR_USING, avatar, false);
  io.SaveAll();
}

// Kept in memory only; nothing is written to the store.
void DataManager::AvatarOpponentUsing(std::int32_t avatar) { _avatarOpponentUsing = avatar; }

void DataManager::NameUsing(std::string name) {
  _nameUsing = std::move(name);
  IOManager::Instance().Set(K::KEY_BILL_NAME_USING, _nameUsing, true);
}

// ---- pieces and stars ----

std::int32_t DataManager::GetPieceQuantity(NameCue nameCue) {
  // Field gives null for a cue without a counter of its own. The answer is then -1 for a normal
  // cue and 0 for any other value.
  if (std::int32_t* field = _pieceCue.Field(nameCue)) return *field;
  if (isNormalCue(nameCue)) {
    logNotCollection(nameCue);
    return -1;
  }
  return 0;
}

// A cue without a field changes no count, yet the record is still written and sent.
void DataManager::AddPieceCue(NameCue nameCue, std::int32_t quantity) {
  if (std::int32_t* field = _pieceCue.Field(nameCue)) {
    *field = addClamped(*field, quantity);
  } else if (isNormalCue(nameCue)) {
    logNotCollection(nameCue);
  }
  IOManager::Instance().Set(K::KEY_BILL_CUE_PIECES, _pieceCue.ToJson(), true);
  if (onlineSync_) onlineSync_->UpdatePieceCue(_pieceCue);
}

// Does not stop at zero: 3 less 5 leaves -2, so a caller that needs enough pieces must check
// first. The quantity is widened before the minus sign because the lowest 32-bit value has no
// positive counterpart in 32 bits.
void DataManager::SubPieceCue(NameCue nameCue, std::int32_t quantity) {
  if (std::int32_t* field = _pieceCue.Field(nameCue)) {
    *field = addClamped(*field, -static_cast<std::int64_t>(quantity));
  } else if (isNormalCue(nameCue)) {
    logNotCollection(nameCue);
  }
  IOManager::Instance().Set(K::KEY_BILL_CUE_PIECES, _pieceCue.ToJson(), true);
  if (onlineSync_) onlineSync_->UpdatePieceCue(_pieceCue);
}

std::int32_t DataManager::GetStar(NameCue nameCue) {
  if (std::int32_t* field = _collectionCueStar.Field(nameCue)) return *field;
  if (isNormalCue(nameCue)) {
    logNotCollection(nameCue);
    return -1;
  }
  return 0;
}

// Stores the star as given, with no check of its range.
void DataManager::SetStarCue(NameCue nameCue, std::int32_t star) {
  if (std::int32_t* field = _collectionCueStar.Field(nameCue)) {
    *field = star;
  } else if (isNormalCue(nameCue)) {
    logNotCollection(nameCue);
  }
  IOManager::Instance().Set(K::KEY_BILL_COLLECTION_CUE_STAR, _collectionCueStar.ToJson(), true);
  if (onlineSync_) onlineSync_->UpdateStarCue(_collectionCueStar);
}

// ---- daily counters ----

std::int32_t DataManager::LastDayLogin() { return IOManager::Instance().GetInt(K::KEY_BILL_LAST_DAY_LOGIN, 0); }
// RenewLuckyWheelDay compares this with UtcDayOfMonth, so it must be a day of the month, not a day
// number; 0 means none was written.
void DataManager::LastDayLogin(std::int32_t day) { IOManager::Instance().Set(K::KEY_BILL_LAST_DAY_LOGIN, day, true); }

std::int32_t DataManager::DailyRewardReceived() {
  return IOManager::Instance().GetInt(K::KEY_BILL_DAILY_REWARD_RECEIVED, 0);
}
// With save false the caller can set several values and leave the saving to a later write.
void DataManager::DailyRewardReceived(std::int32_t count, bool save) {
  IOManager::Instance().Set(K::KEY_BILL_DAILY_REWARD_RECEIVED, count, save);
}

bool DataManager::FreeSpinLuckyWheelDaily() {
  return IOManager::Instance().GetBool(K::KEY_BILL_FREE_SPIN_LUCKY_WHEEL_DAILY, true);
}
void DataManager::FreeSpinLuckyWheelDaily(bool available) {
  IOManager::Instance().Set(K::KEY_BILL_FREE_SPIN_LUCKY_WHEEL_DAILY, available, true);
}

std::int32_t DataManager::WatchAdsCountLuckyWheel() {
  return IOManager::Instance().GetInt(K::KEY_BILL_WATCH_ADS_COUNT_LUCKY_WHEEL, 0);
}
void DataManager::WatchAdsCountLuckyWheel(std::int32_t count) {
  IOManager::Instance().Set(K::KEY_BILL_WATCH_ADS_COUNT_LUCKY_WHEEL, count, true);
}

// Returns true once per UTC day. With 20000 kept and 20001 today, the free spin comes back, the
// advert count drops to 0 and 20001 is stored, so a second call that day returns false. Any
// difference counts as a new day, a clock set back included.
bool DataManager::RenewLuckyWheelDay() {
  IOManager& io = IOManager::Instance();
  std::int32_t today = UtcDayNumber();
  std::int32_t kept = io.GetInt(K::KEY_BILL_LUCKY_WHEEL_DATE, 0);
  // a profile from before the wheel kept its date goes by the daily reward's day
  bool newDay = kept == 0 ? LastDayLogin() != UtcDayOfMonth() : kept != today;
  if (newDay) {
    FreeSpinLuckyWheelDaily(true);
    WatchAdsCountLuckyWheel(0);
  }
  // Also runs when no date was kept but the day is not new, so from then on the stored date
  // decides.
  if (kept != today) io.Set(K::KEY_BILL_LUCKY_WHEEL_DATE, today, true);
  return newDay;
}

std::int32_t DataManager::LastDateLogin() { return IOManager::Instance().GetInt(K::KEY_BILL_LAST_DATE_LOGIN, 0); }
void DataManager::LastDateLogin(std::int32_t dayNumber) {
  IOManager::Instance().Set(K::KEY_BILL_LAST_DATE_LOGIN, dayNumber, true);
}

// ---- the cue in use, chat packs ----

void DataManager::UsedCue(const ::UsedCue& cue, bool push) {
  // Ownership is not checked here. The constructor checks it on the next load and plays with
  // Classic if the cue is not in the owned list.
  _usedCue = cue;
  IOManager::Instance().Set(K::KEY_BILL_USED_CUE, cue.Format(), true);
  if (push && onlineSync_) onlineSync_->UpdateUsedCue(cue);
}

bool DataManager::IsOwnedChat(std::int32_t index) const { return ChatPackListHas(_ownedChats, index); }

void DataManager::AddBoughtChat(std::int32_t index) {
  if (IsOwnedChat(index)) return;
  OwnedChats(_ownedChats + ";" + ChatPackEntry(index));
  // Sends the list as OwnedChats left it, which is the old one if the new text was refused.
  if (onlineSync_) onlineSync_->UpdateBoughtChats(_ownedChats);
}

// Does not call onlineSync_; AddBoughtChat does that itself after this returns.
void DataManager::OwnedChats(std::string chats) {
  if (!IsChatPackList(chats)) {
    rt::log::warn("profile: \"{}\" is not a list of chat packs; the list stays \"{}\"", chats, _ownedChats);
    return;
  }
  _ownedChats = std::move(chats);
  IOManager::Instance().Set(K::KEY_BILL_OWNED_CHATS, _ownedChats, true);
}

// ---- rating prompt ----

std::uint64_t DataManager::ratingGold() { return readUnsigned(K::KEY_BILL_GOLD_EARN_TO_SHOW_RATING_POPUP, "0", 0); }

void DataManager::AddGoldShowRatingPopup(std::uint64_t gold) {
  IOManager::Instance().Set(K::KEY_BILL_GOLD_EARN_TO_SHOW_RATING_POPUP, std::to_string(ratingGold() + gold), true);
}

void DataManager::IncreaseMatchWon() {
  IOManager& io = IOManager::Instance();
  io.Set(K::KEY_BILL_MATCH_WON, addClamped(io.GetInt(K::KEY_BILL_MATCH_WON, 0), 1), true);
}

void DataManager::IncreaseTimeRatingPopupShow(std::int32_t times) {
  IOManager& io = IOManager::Instance();
  io.Set(K::KEY_BILL_RATING_POPUP_SHOWED, addClamped(io.GetInt(K::KEY_BILL_RATING_POPUP_SHOWED, 0), times), true);
}

// Asking has a side effect: a counter that reaches its mark goes back to 0 even if the limits then
// refuse the popup. With 5 wins, 3000 gold and 2 showings, the wins are reset and the answer is
// true; with 6 showings they are reset too, but the answer is false.
bool DataManager::IsShowRatingPopup() {
  IOManager& io = IOManager::Instance();
  std::int32_t shown = io.GetInt(K::KEY_BILL_RATING_POPUP_SHOWED, 0);
  std::int32_t won = io.GetInt(K::KEY_BILL_MATCH_WON, 0);
  std::uint64_t gold = ratingGold();
  bool due = false;
  if (won >= 1 && won % 5 == 0) {
    io.Set(K::KEY_BILL_MATCH_WON, 0, true);
    due = true;
  }
  if (gold != 0 && gold % 10000 == 0) {
    io.Set(K::KEY_BILL_GOLD_EARN_TO_SHOW_RATING_POPUP, "0", true);
    due = true;
  }
  // won and gold were read before the resets, so the limits judge the values that made the popup
  // due.
  return due && won < 26 && shown < 6 && gold < 50001;
}
