#pragma once
// Registers the menu, popup, settings and winner-scene types with their
// document fields and the methods buttons may call (the interface base
// types included).

namespace rt {
class ComponentRegistry;
}

void registerUiShellComponents(rt::ComponentRegistry& registry);
