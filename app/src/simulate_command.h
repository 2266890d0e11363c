#pragma once
// pool --headless --simulate FILE.json: one shot on the game scene.

#include <string>

namespace rt {
class Engine;
}

/// Reads the shot file, plays it and prints the result; the process exit
/// code (0, or 2 for a file that cannot be used, with the reason on stderr).
int runSimulateCommand(rt::Engine& engine, const std::string& file);
