#include "engine_setup.h"

#include "core/core_components.h"
#include "economy/economy_components.h"
#include "match/match_components.h"
#if __has_include("ai/ai_components.h")
#include "ai/ai_components.h"
#define POOL_HAS_AI 1
#endif
#include "online/online_components.h"
#if __has_include("ui/shell_components.h")
#include "ui/shell_components.h"
#define POOL_HAS_UI_SHELL 1
#endif
#include "runtime/audio/audio.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/physics/physics.h"
#include "runtime/physics/physics2d.h"
#include "runtime/render/renderer.h"
#include "runtime/tween/animator.h"
#include "runtime/tween/tween.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/ui_components.h"
#include "runtime/web_request.h"

bool setUpGameModules(rt::Engine& engine, bool windowed, std::string& why) {
  // input and touch routing first: every later module reads this frame's touches
  rt::addEventSystem(engine);
  // then the network: what arrived is known to this frame's updates
  addOnlineModule(engine);
  rt::WebRequests::of(engine);
  rt::Tweens::of(engine);

  auto physics = rt::loadPhysicsSettings(engine.assetRoot() / "data/physics.json");
  if (!physics) {
    why = physics.error;
    return false;
  }
  rt::addPhysics(engine, physics.settings);
  rt::addPhysics2D(engine);

  rt::AudioConfig audio;
  audio.output = windowed ? rt::AudioOutput::Device : rt::AudioOutput::Silent;
  if (!rt::loadMixSettings(engine.assetRoot() / "data/mix.json", audio.mix, why)) return false;
  engine.addModule(std::make_unique<rt::Audio>(audio));

  rt::ComponentRegistry& registry = engine.registry();
  rt::registerPhysicsComponents(registry);
  rt::registerPhysics2DComponents(registry);
  rt::registerRenderComponents(registry);
  rt::registerAudioComponents(registry);
  rt::registerTweenComponents(registry);
  rt::registerUiComponents(registry);
  registerCoreComponents(registry);
  registerOnlineComponents(registry);
  registerEconomyComponents(registry);
  registerMatchComponents(registry);
#ifdef POOL_HAS_AI
  registerAIComponents(registry);
#endif
#ifdef POOL_HAS_UI_SHELL
  registerUiShellComponents(registry);
#endif
  return true;
}
