#pragma once
// The list of quick-chat packs a player bought, as the profile and the
// backend keep it: ";'n'" per pack, e.g. ";'0';'3'", or "" for none.

#include <string_view>

/// Whether text is such a list (each n a decimal number without a leading zero).
bool IsChatPackList(std::string_view text);
