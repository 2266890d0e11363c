#pragma once
// Registers the game scene's component types and their document fields.

namespace rt {
class ComponentRegistry;
}

void registerMatchComponents(rt::ComponentRegistry& registry);
