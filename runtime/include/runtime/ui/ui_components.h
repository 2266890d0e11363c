#pragma once
// The interface's document types: RectTransform, Canvas, RectMask2D,
// Button, Toggle, ToggleGroup, Slider, InputField, ScrollRect,
// VerticalLayoutGroup, HorizontalLayoutGroup, GridLayoutGroup.
//
//   { "name": "Play", "components": [
//       { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
//         "pivot": [0.5, 0], "anchoredPosition": [0, 120], "sizeDelta": [360, 110] },
//       { "type": "Image", "sprite": "textures/ui/button_green.png", "type": 1 },
//       { "type": "Button", "onClick": [ { "target": "Menu", "component": "InitMenuScript",
//                                          "method": "playOffline", "argument": 200 } ] } ] }

namespace rt {

class ComponentRegistry;

/// Registers the interface components with their document fields.
void registerUiComponents(ComponentRegistry& registry);

}  // namespace rt
