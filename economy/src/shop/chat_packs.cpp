#include "economy/chat_packs.h"

#include "protocol/player_records.h"

// The same form the backend keeps: a pack number the game does not sell (one
// of a later version's, say) is kept, it is only never offered or shown.
bool IsChatPackList(std::string_view text) { return proto::records::valueProblem(proto::records::kChats, text).empty(); }

std::string ChatPackEntry(std::int32_t pack) { return "'" + std::to_string(pack) + "'"; }

bool ChatPackListHas(std::string_view list, std::int32_t pack) {
  return list.find(ChatPackEntry(pack)) != std::string_view::npos;
}
