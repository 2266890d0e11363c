#include "online/invitation_message.h"

#include <array>
#include <charconv>
#include <vector>

#include "online/player_name.h"

namespace {

constexpr std::array<std::int32_t, 4> kTableStakes{200, 1000, 5000, 20000};
constexpr char kSeparator = ';';

std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(kSeparator, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

template <class T>
std::optional<T> number(std::string_view s) {
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A name travels without the separator, so it never splits into two fields.
std::string nameField(const std::string& name) {
  std::string out = SanitizePlayerName(name);
  for (char& c : out)
    if (c == kSeparator) c = ',';
  return out;
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += kSeparator;
    out += parts[i];
  }
  return out;
}

}  // namespace

InviteKind ClassifyInvitation(std::string_view m) {
  if (m.find("INVITE_SEND") != std::string_view::npos) return InviteKind::Send;
  if (m.find("INVITE_ACCEPT") != std::string_view::npos) return InviteKind::Accept;
  if (m.find("INVITE_REJECT") != std::string_view::npos) return InviteKind::Reject;
  if (m.find("INVITE_START") != std::string_view::npos) return InviteKind::Start;
  if (m.find("INVITE_STOP") != std::string_view::npos) return InviteKind::Stop;
  return InviteKind::None;
}

const char* ToString(InviteKind kind) {
  switch (kind) {
    case InviteKind::Send: return "INVITE_SEND";
    case InviteKind::Accept: return "INVITE_ACCEPT";
    case InviteKind::Reject: return "INVITE_REJECT";
    case InviteKind::Start: return "INVITE_START";
    case InviteKind::Stop: return "INVITE_STOP";
    case InviteKind::None: break;
  }
  return "NONE";
}

std::string ChallengeRoomName(const std::string& inviteeId, const std::string& inviterId) {
  return inviteeId + inviterId;
}

std::optional<std::int32_t> StakeOfTable(int table) {
  if (table < 0 || table >= static_cast<int>(kTableStakes.size())) return std::nullopt;
  return kTableStakes[static_cast<std::size_t>(table)];
}

std::string InviteSendMessage(const std::string& inviteeId, const std::string& inviterId, const std::string& name,
                              std::int32_t stake, int table) {
  return std::string("INVITE_SEND;") + ChallengeRoomName(inviteeId, inviterId) + kSeparator + nameField(name) +
         kSeparator + std::to_string(stake) + kSeparator + std::to_string(table);
}

std::string InviteReplyMessage(InviteKind kind, const std::string& room, const std::string& name) {
  return std::string(ToString(kind)) + kSeparator + room + kSeparator + nameField(name);
}

std::optional<InvitationFields> ReadInvitation(std::string_view message) {
  InvitationFields f;
  f.kind = ClassifyInvitation(message);
  if (f.kind == InviteKind::None) return std::nullopt;
  std::vector<std::string_view> parts = split(message);
  if (parts.size() < 2 || parts[1].empty()) return std::nullopt;
  f.room = std::string(parts[1]);
  if (f.kind == InviteKind::Send) {
    // the stake and the table are the last two fields, whatever the name held
    if (parts.size() < 5) return std::nullopt;
    auto stake = number<std::int32_t>(parts[parts.size() - 2]);
    auto table = number<int>(parts[parts.size() - 1]);
    if (!stake || !table || StakeOfTable(*table) != *stake) return std::nullopt;
    f.stake = *stake;
    f.table = *table;
    f.name = SanitizePlayerName(joined(parts, 2, parts.size() - 2));
  } else {
    f.name = SanitizePlayerName(joined(parts, 2, parts.size()));
  }
  return f;
}
