#pragma once
// The engine's services and the game's component types, set up before the
// first scene loads: input, touch routing, tweens, physics, sound.

#include <string>

namespace rt {
class Engine;
}

/// False, with the reason in `why`, when a settings document is missing or unsound.
bool setUpGameModules(rt::Engine& engine, bool windowed, std::string& why);
