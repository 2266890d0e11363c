#include "runtime/ui/ui_components.h"

#include <gtest/gtest.h>

#include "runtime/engine.h"
#include "runtime/render/image.h"
#include "runtime/render/renderer.h"
#include "runtime/render/text.h"
#include "runtime/scene_document.h"
#include "runtime/ui/button.h"
#include "runtime/ui/input_field.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/slider.h"

namespace {

TEST(UiDocument, WidgetsAreLaidOutAndWiredByDocuments) {
  rt::Engine engine;
  rt::registerRenderComponents(engine.registry());
  rt::registerUiComponents(engine.registry());
  rt::Json doc = rt::Json::parse(R"({ "objects": [
    { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
      "children": [
        { "name": "Off", "components": [
            { "type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
              "anchoredPosition": [-10, 10], "sizeDelta": [200, 80] },
            { "type": "Image", "color": "#ff8000" },
            { "type": "Button", "interactable": false } ] },
        { "name": "Power", "components": [
            { "type": "RectTransform", "sizeDelta": [400, 40] },
            { "type": "Slider", "value": 70, "minValue": 0, "maxValue": 50, "wholeNumbers": true } ] },
        { "name": "Name", "components": [
            { "type": "RectTransform", "sizeDelta": [400, 80] },
            { "type": "Image" },
            { "type": "InputField", "text": "王小明さくら", "characterLimit": 4, "textComponent": "Canvas/Name/Text" } ],
          "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] } ] } ] })");
  engine.beginBatch();
  rt::DocumentResult result = rt::buildDocument(engine, doc, "test.json");
  ASSERT_TRUE(result) << result.error;
  engine.commitBatch();
  engine.runFrame();

  rt::GameObject* off = engine.find("Canvas/Off");
  ASSERT_NE(off, nullptr);
  rt::ScreenRect r = off->getComponent<rt::RectTransform>()->screenRect();
  EXPECT_NEAR(r.x, 1920 - 210, 0.01f);
  EXPECT_NEAR(r.y, 10, 0.01f);
  EXPECT_FALSE(off->getComponent<rt::Button>()->interactable());
  rt::Color c = off->getComponent<rt::Image>()->color();
  EXPECT_NEAR(c.r, 0.784f, 1e-3f);
  EXPECT_NEAR(c.g, 0.5f * 0.784f, 1e-2f);
  EXPECT_NEAR(c.a, 0.5f, 1e-3f);

  EXPECT_EQ(engine.find("Canvas/Power")->getComponent<rt::Slider>()->value(), 50);
  auto* field = engine.find("Canvas/Name")->getComponent<rt::InputField>();
  EXPECT_EQ(field->text(), "王小明さ");
  EXPECT_EQ(engine.find("Canvas/Name/Text")->getComponent<rt::Text>()->text, "王小明さ");
}

}  // namespace
