#include "ai/ai_components.h"

#include "ai/computer_opponent.h"
#include "runtime/component_registry.h"

void registerAIComponents(rt::ComponentRegistry& registry) { registry.add<ComputerOpponent>("ComputerOpponent"); }
