#pragma once
// Registers the economy's scene types with their document fields and the
// methods buttons may call: the shop, the wheel, the reward popups, the ads
// and store controllers with their local services, the rating popup.

namespace rt {
class ComponentRegistry;
}

void registerEconomyComponents(rt::ComponentRegistry& registry);
