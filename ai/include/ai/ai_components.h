#pragma once
// The computer opponent's component types, for scene documents.

namespace rt {
class ComponentRegistry;
}

void registerAIComponents(rt::ComponentRegistry& registry);
