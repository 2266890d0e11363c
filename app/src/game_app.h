#pragma once
// Start-up of the game: data folder and log, the random seed, the engine
// with the right clock, the component types, the first scene, the loop.

#include <filesystem>
#include <string>

#include "cli.h"

/// Runs the game as the command line says; returns the process exit code.
int runGame(const CommandLine& options, const std::string& programPath);

/// The asset folder: --assets, else "assets" next to the program's folder
/// (build/app/pool finds build/assets), else ./assets.
std::filesystem::path findAssetRoot(const std::string& assetOption, const std::string& programPath);
