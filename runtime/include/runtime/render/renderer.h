#pragma once
// The renderer: an engine module that draws each frame, first the world
// through the cameras (in order of depth; each draws its renderers sorted by
// layer, order and depth), then the screen-space interface (layers by
// order, each in hierarchy order, with clipping).
//
// Two backends: a window with an accelerated, vsynced renderer (software if
// there is no acceleration), and a headless software renderer that draws
// into memory with no display and no video driver at all. Pictures and
// fonts are read on first use and kept; one that cannot be read is logged
// with its name and listed in assetErrors().

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/engine.h"
#include "runtime/math.h"

namespace rt {

class ComponentRegistry;

/// data/render.json.
struct RenderSettings {
  /// Sorting layer names, back to front.
  std::vector<std::string> sortingLayers{"Default"};
  /// Pixels per world unit of pictures that do not say.
  float pixelsPerUnit = 100;
  int referenceWidth = 1920;
  int referenceHeight = 1080;
  struct FontFamily {
    std::string regular;
    std::string bold;
    /// ISO 15924 script code handed to the shaper ("Thai"); empty lets it guess.
    std::string script;
  };
  std::map<std::string, FontFamily, std::less<>> fontFamilies;
  /// The family of texts that name none.
  std::string defaultFont = "UI";
  /// Families tried, in order, for characters the text's font lacks.
  std::vector<std::string> fallbackFonts;
  /// Then the system's fonts (through fontconfig, or the font folders).
  bool systemFontFallback = true;
  /// Slice borders (left, bottom, right, top, in pixels) by picture name.
  std::map<std::string, std::array<float, 4>, std::less<>> sliceBorders;

  /// Reads the document; false with the reason in `error`.
  static bool load(const std::filesystem::path& file, RenderSettings& out, std::string& error);
  int sortingLayerIndex(std::string_view name) const;
};

/// Pixels of a picture or a drawn frame, RGBA (straight alpha), rows top to bottom.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  /// The pixel at (x, y) counted from the top-left corner.
  Color at(int x, int y) const;
  void set(int x, int y, Color c);
  bool empty() const { return rgba.empty(); }
  static PixelImage filled(int width, int height, Color c);
  /// False, with the reason in `error`, when the file cannot be written.
  bool savePng(const std::filesystem::path& file, std::string& error) const;
  /// Reads a PNG (or any picture SDL_image reads); false, with the reason in `error`.
  static bool load(const std::filesystem::path& file, PixelImage& out, std::string& error);
};

class Renderer : public EngineModule {
 public:
  /// A software renderer drawing into memory; needs no display.
  static std::unique_ptr<Renderer> createHeadless(int width, int height);
  /// Opens a resizable window; null, with the reason in `error`, when none can be opened.
  static std::unique_ptr<Renderer> createWindow(const std::string& title, int width, int height, std::string& error);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Reads data/render.json under the asset folder. Without this the renderer
  /// reads it on the first frame. False, with the reason in `error`, when the
  /// document is missing or unreadable.
  bool loadSettings(const std::filesystem::path& assetRoot, std::string& error);
  /// Uses these settings instead of the document (tests, tools).
  void setSettings(RenderSettings settings);
  const RenderSettings& settings() const;
  /// The renderer of the live engine, if it has one.
  static Renderer* current();

  void beginFrame() override;
  void render() override;

  /// Size of the drawing surface in pixels.
  int width() const;
  int height() const;
  bool headless() const;
  /// The window's renderer runs on the graphics hardware.
  bool accelerated() const;
  /// Name of SDL's renderer in use ("software", "opengl", ...).
  std::string backendName() const;

  /// The last drawn frame. A window keeps its frames for reading only after setKeepFrames(true).
  PixelImage readPixels() const;
  /// Window: read each frame back before showing it (costs a copy from the graphics card).
  void setKeepFrames(bool keep);
  /// Writes the last drawn frame as a PNG; false, with the reason in `error`.
  bool savePng(const std::filesystem::path& file, std::string& error) const;

  /// Asset names of pictures and fonts that could not be read, each once.
  std::vector<std::string> assetErrors() const;
  /// Reads a picture now; false (logged, and listed in assetErrors) when it cannot be read.
  bool preloadPicture(const std::string& name);
  /// Opens every font file the settings name; false (logged, listed in assetErrors) when one cannot be read.
  bool preloadFonts();

  struct FrameStats {
    int worldDrawn = 0;
    int graphicsDrawn = 0;
    int ballsRedrawn = 0;
  };
  const FrameStats& lastFrameStats() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// Opens a web address in the system's browser when the game has a window;
/// headless (tests, bots) it is only logged. False when nothing was opened.
bool openUrl(const std::string& address);

/// Registers Camera, SpriteRenderer, LineRenderer, BallRenderer, Image and Text with their document fields.
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace rt
