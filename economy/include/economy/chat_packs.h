#pragma once
// The list of quick-chat packs a player bought, as the profile and the
// backend keep it: ";'n'" per pack, e.g. ";'0';'3'", or "" for none.

#include <cstdint>
#include <string>
#include <string_view>

/// Whether text is such a list (each n a decimal number without a leading zero).
bool IsChatPackList(std::string_view text);
/// One pack's entry in such a list: 'n'.
std::string ChatPackEntry(std::int32_t pack);
/// Whether the list holds the pack.
bool ChatPackListHas(std::string_view list, std::int32_t pack);
