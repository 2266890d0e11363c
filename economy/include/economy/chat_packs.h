#pragma once
// The list of quick-chat packs a player bought, as the profile and the
// backend keep it: ";'n'" per pack, e.g. ";'0';'3'", or "" for none.

#include <string_view>

/// Whether text is such a list, every n one of the chat table's packs.
bool IsChatPackList(std::string_view text);
