#pragma once
// Shared helpers of the interface generator.

#include <string>

#include <nlohmann/json.hpp>

#include "artkit/colour.h"
#include "artkit/image.h"
#include "artkit/job.h"

namespace ui_art {

/// The icon with the given name drawn in `colour`, flat with one highlight, outlined.
art::Image drawIcon(const std::string& name, int size, const art::Rgba& colour, const art::Rgba& outline);

/// The gold coin and the gem, from their entries in ui.json.
art::Image drawCoin(const nlohmann::json& coin);
art::Image drawGem(const nlohmann::json& gem);

/// Writes the lucky wheel, its pointer and lamp pictures.
void drawWheel(art::Job& job, const nlohmann::json& ui);

/// Writes the chests, the coin packs, the glow behind a prize and the red dot.
void drawRewards(art::Job& job, const nlohmann::json& ui);

/// Names of every icon drawIcon knows.
const char* const* iconNames();

}  // namespace ui_art
