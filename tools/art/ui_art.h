#pragma once
// Shared helpers of the interface generator.

#include <string>

#include <nlohmann/json.hpp>

#include "artkit/colour.h"
#include "artkit/image.h"

namespace ui_art {

/// The icon with the given name drawn in `colour`, flat with one highlight, outlined.
art::Image drawIcon(const std::string& name, int size, const art::Rgba& colour, const art::Rgba& outline);

/// Names of every icon drawIcon knows.
const char* const* iconNames();

}  // namespace ui_art
