#pragma once
// Fonts and laid-out texts. A text's characters go to the first font of its
// chain that has them: the text's own family, the fallback families of the
// settings (Thai, Chinese/Japanese), then a system font found for the
// character. Each run of one font is shaped by SDL2_ttf (HarfBuzz); lines
// break at spaces, between Chinese and Japanese characters, and inside a
// word only when the word alone is wider than the line.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/math.h"
#include "runtime/render/renderer.h"

namespace rt::render {

struct Face {
  std::string name;  // asset name or system file
  TTF_Font* font = nullptr;
  int ascent = 0, descent = 0, lineSkip = 0;
  std::string script;
  std::unordered_map<std::uint32_t, bool> has;
  bool provides(std::uint32_t cp);
};

struct TextStyle {
  std::string font;  // family or file; empty: the default family
  bool bold = false;
  int pixelSize = 32;
  int outline = 0;  // pixels
};

struct TextLayout {
  struct Segment {
    Face* face;
    Face* outlineFace;
    std::string text;
    int x = 0, width = 0;
  };
  struct Line {
    std::vector<Segment> segments;
    int width = 0, height = 0, ascent = 0;
  };
  std::vector<Line> lines;
  int width = 0, height = 0;
};

class Fonts {
 public:
  static Fonts& instance();
  ~Fonts();

  /// Lays the text out; wrapWidth <= 0 breaks only at line breaks. Recent
  /// answers are kept, so layouts that ask for sizes every frame cost little.
  const TextLayout& layout(const RenderSettings& settings, const std::string& text, const TextStyle& style,
                           int wrapWidth, float lineSpacing);
  /// The texture of a laid-out text (white letters unless outlined), kept while drawn.
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  /// align: 0 left, 1 centre, 2 right (of each line inside the block).
  TextTexture texture(SDL_Renderer* renderer, const RenderSettings& settings, const std::string& text,
                      const TextStyle& style, int wrapWidth, float lineSpacing, int align, Color fill, Color outline,
                      std::uint64_t frame);

  /// Opens a font asset; false (logged, listed in errors) when it cannot be read.
  bool check(const std::string& name);
  void endFrame(SDL_Renderer* renderer, std::uint64_t frame);
  void dropTextures(SDL_Renderer* renderer);
  /// Font files that could not be read, by name, once each.
  const std::vector<std::string>& errors() const { return errors_; }
  /// Forgets the errors; fonts that failed are tried again.
  void clearErrors() {
    errors_.clear();
    missing_.clear();
    layouts_.clear();
  }
  /// Forgets every font and texture (tests that change the asset folder).
  void clear();

 private:
  Fonts();
  struct FileData;
  Face* open(const std::string& file, const std::string& displayName, int index, int px, int outline,
             const std::string& script, bool logMissing);
  std::vector<Face*> chain(const RenderSettings& settings, const TextStyle& style, int outline);
  Face* systemFace(std::uint32_t cp, const TextStyle& style, int outline);
  TextLayout layoutNow(const RenderSettings& settings, const std::string& text, const TextStyle& style, int wrapWidth,
                       float lineSpacing);
  std::map<std::string, TextLayout> layouts_;

  std::map<std::string, std::shared_ptr<FileData>> files_;
  std::map<std::string, std::unique_ptr<Face>> faces_;
  std::map<std::string, bool> missing_;
  std::vector<std::string> errors_;
  std::map<std::uint32_t, std::pair<std::string, int>> systemByChar_;
  std::vector<std::string> systemFiles_;
  bool systemScanned_ = false;
  bool fontconfigStarted_ = false, fontconfigReady_ = false;
  std::map<std::uint32_t, bool> warnedChar_;

  struct CachedText {
    SDL_Texture* texture;
    int w, h;
    std::uint64_t lastUsed;
  };
  std::map<std::pair<SDL_Renderer*, std::string>, CachedText> textures_;
};

/// Decodes UTF-8; bad bytes become U+FFFD. Each entry: code point and its byte offset.
std::vector<std::pair<std::uint32_t, std::size_t>> decodeUtf8(const std::string& s);

/// The settings of the live renderer, else data/render.json of the asset folder, else built-in defaults.
const RenderSettings& activeSettings();

}  // namespace rt::render
