#pragma once
// The drawing side of start-up: the asset check, the renderer (a window, or
// the headless software renderer for --screenshot) and the screenshot itself.

#include <filesystem>
#include <string>

#include "cli.h"

namespace rt {
class Engine;
}

/// Checks that every file the asset manifest lists is there, readable and of
/// its listed size; false with the first one that is not named in `error`.
bool checkAssetManifest(const std::filesystem::path& assetRoot, std::string& error);

/// Registers the drawing components and adds the renderer: a window when
/// `windowed`, else (for --screenshot) a headless renderer of --size. Plain
/// --headless runs draw nothing and get no renderer. False with the reason in `error`.
bool setUpRendering(rt::Engine& engine, const CommandLine& options, bool windowed, std::string& error);

/// Reads every picture the loaded scene draws and opens the fonts; false with
/// the first that cannot be read named in `error`.
bool checkScenePictures(rt::Engine& engine, std::string& error);

/// Writes the last drawn frame to the --screenshot file.
bool writeScreenshot(rt::Engine& engine, const std::string& file, std::string& error);
