#pragma once
// Registers the interface base types with their document fields and the
// methods buttons may call: BasePopup, AudioController.

namespace rt {
class ComponentRegistry;
}

void registerUiBaseComponents(rt::ComponentRegistry& registry);
