// Routing touches through a menu-sized interface (20 panels of 15 buttons,
// each an image with a label: 600 graphics) in a whole engine frame, against
// the same frame with no input or event system: what the interface's touch
// routing adds to a frame while a finger drags across it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/engine.h"
#include "runtime/input/scripted_input.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/button.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/rect_transform.h"

namespace {

int g_clicks = 0;

void buildMenu(rt::Engine& engine) {
  auto& root = engine.createObject("Canvas");
  root.addComponent<rt::RectTransform>();
  root.addComponent<rt::Canvas>();
  for (int p = 0; p < 20; ++p) {
    auto& panel = engine.createObject("Panel" + std::to_string(p), &root.transform());
    auto& pr = panel.addComponent<rt::RectTransform>();
    pr.anchorMin = {0, 0};
    pr.anchorMax = {1, 1};
    pr.sizeDelta = {0, 0};
    for (int b = 0; b < 15; ++b) {
      auto& o = engine.createObject("Button" + std::to_string(b), &panel.transform());
      auto& r = o.addComponent<rt::RectTransform>();
      r.anchorMin = r.anchorMax = {0, 0};
      r.sizeDelta = {120, 60};
      r.setAnchoredPosition({100.0f + 120 * b + p, 100.0f + 40 * p});
      o.addComponent<rt::Image>();
      o.addComponent<rt::Button>().onClick.addListener([] { ++g_clicks; });
      auto& label = engine.createObject("Label", &o.transform());
      auto& lr = label.addComponent<rt::RectTransform>();
      lr.anchorMin = {0, 0};
      lr.anchorMax = {1, 1};
      lr.sizeDelta = {0, 0};
      label.addComponent<rt::Text>().text = "Play";
    }
  }
}

void BM_FrameRoutingADraggingFinger(benchmark::State& state) {
  rt::Engine engine;
  rt::addEventSystem(engine);
  buildMenu(engine);
  rt::ScriptedInput script(engine);
  engine.runFrame();
  bool right = true;
  for (auto _ : state) {
    if (script.done()) {
      script.press(right ? 100 : 1800, 500).moveTo(right ? 1800 : 100, 500, 60).release();
      right = !right;
    }
    engine.runFrame();
  }
  state.counters["graphics"] = 600;
}
BENCHMARK(BM_FrameRoutingADraggingFinger);

void BM_FrameRoutingNoTouch(benchmark::State& state) {
  rt::Engine engine;
  rt::addEventSystem(engine);
  buildMenu(engine);
  engine.runFrame();
  for (auto _ : state) engine.runFrame();
}
BENCHMARK(BM_FrameRoutingNoTouch);

void BM_FrameWithoutRouting(benchmark::State& state) {
  rt::Engine engine;
  buildMenu(engine);
  engine.runFrame();
  for (auto _ : state) engine.runFrame();
}
BENCHMARK(BM_FrameWithoutRouting);

}  // namespace

BENCHMARK_MAIN();
