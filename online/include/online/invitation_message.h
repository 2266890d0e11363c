#pragma once
// The private chat messages of a challenge between two friends. Fields are
// joined by ';': the kind, the room name (the invitee's id followed by the
// inviter's), the sender's name, and for an invitation the stake and the
// table. Everything here comes from another player, so reading is strict:
// the stake must be one of the four tables' stakes and match its table, and
// a name can never move the fields after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class InviteKind { None, Send, Accept, Reject, Start, Stop };

/// The message's kind by the order the game has always tested them in:
/// "INVITE_SEND", else "INVITE_ACCEPT", "INVITE_REJECT", "INVITE_START",
/// "INVITE_STOP"; None for anything else.
InviteKind ClassifyInvitation(std::string_view message);
const char* ToString(InviteKind kind);

/// The room two friends meet in: the invitee's id followed by the inviter's.
std::string ChallengeRoomName(const std::string& inviteeId, const std::string& inviterId);

/// The stake of a table 0-3, or nothing.
std::optional<std::int32_t> StakeOfTable(int table);

/// "INVITE_SEND;" + room + ";" + name + ";" + stake + ";" + table.
std::string InviteSendMessage(const std::string& inviteeId, const std::string& inviterId, const std::string& name,
                              std::int32_t stake, int table);
/// "INVITE_ACCEPT;", "INVITE_START;" or "INVITE_STOP;" + room + ";" + name.
std::string InviteReplyMessage(InviteKind kind, const std::string& room, const std::string& name);

struct InvitationFields {
  InviteKind kind = InviteKind::None;
  std::string room;
  /// The sender's name as it may be shown (cleaned; empty when none came).
  std::string name;
  /// Only for an invitation.
  std::int32_t stake = 0;
  int table = 0;
};

/// Reads a message; nothing when it is no challenge message or its fields do
/// not hold (an invitation's stake or table out of the game, a missing room).
std::optional<InvitationFields> ReadInvitation(std::string_view message);
