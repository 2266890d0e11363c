#pragma once
// pool --headless --simulate FILE.json: one shot simulated to rest, or with
// --frame-loop played through the game scene's frames.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {
class Engine;
}

/// Reads the shot file, simulates it with a cue of cuePower and prints the
/// result; with a trace file, also writes the shot's motion there (see
/// match/shot_motion.h). The process exit code (0; 1 when the trace cannot be
/// written; 2 for a file that cannot be used, with the reason on stderr).
int runSimulateCommand(const std::filesystem::path& assetRoot, const std::string& file, int cuePower,
                       const std::string& traceFile = {});

/// Writes a JSON document to a file; false (with the reason on stderr) when it cannot.
bool writeJsonFile(const std::string& file, const nlohmann::json& document);

/// The same, played on the loaded game scene through its frames.
int runSimulateOnTable(rt::Engine& engine, const std::string& file);
