#pragma once
// A text in the interface, drawn inside its rectangle with SDL2_ttf and
// HarfBuzz shaping. Characters the chosen font lacks come from the fallback
// fonts (data/render.json: Thai, then Chinese/Japanese), then from the
// system's fonts, so names in any script show. Sizes are layout units; the
// layout scale turns them into pixels.

#include <string>

#include "runtime/render/graphic.h"

namespace rt {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  /// UTF-8.
  std::string text;
  /// A font family of data/render.json ("UI") or a font file ("fonts/Inter-Bold.otf"); empty is the default family.
  std::string font;
  int fontSize = 32;
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Breaks lines to fit the rectangle's width; otherwise only at line breaks.
  bool wrap = true;
  float lineSpacing = 1;
  /// An outline around the letters, in layout units (0: none).
  float outlineWidth = 0;
  Color outlineColor = Color::black();

  const char* typeName() const override { return "Text"; }

  void setText(std::string t) { text = std::move(t); }
  /// Width of the text laid out without wrapping, in layout units.
  float preferredWidth() const;
  /// Height of the text wrapped at the given width (layout units; width <= 0: no wrapping).
  float preferredHeight(float width) const;
  /// Height of the text wrapped at its rectangle's width.
  float preferredHeight() const;

  void draw(render::Painter& painter, const ScreenRect& where) override;
};

}  // namespace rt
