#pragma once
// The four stake tables. Shared vocabulary of the menu, the match, the
// computer opponent and the winner scene.

#include <cstdint>

enum class RoomName : std::int32_t { MaCao = 0, Paris = 1, NewYork = 2, Cairo = 3 };
