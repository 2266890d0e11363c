#pragma once
// The scenes the interface moves between.

namespace SceneNames {
/// The menu; the game starts here (until a login scene comes before it).
inline constexpr const char* kMenu = "Menu";
inline constexpr const char* kGame = "Game";
inline constexpr const char* kWinner = "Winner";
}  // namespace SceneNames
