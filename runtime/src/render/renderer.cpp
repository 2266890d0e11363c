#include "runtime/render/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "render/device.h"
#include "render/fonts.h"
#include "render/painter.h"
#include "render/pictures.h"
#include "render/registry.h"
#include "render/window.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/camera.h"
#include "runtime/render/graphic.h"
#include "runtime/render/screen.h"
#include "runtime/render/world_clip.h"
#include "runtime/render/world_renderer.h"

namespace rt {

namespace render {

std::vector<WorldRenderer*>& worldRenderers() {
  static std::vector<WorldRenderer*> v;
  return v;
}
std::vector<Camera*>& cameras() {
  static std::vector<Camera*> v;
  return v;
}
std::vector<WorldClip*>& worldClips() {
  static std::vector<WorldClip*> v;
  return v;
}
int& enabledGraphics() {
  static int n = 0;
  return n;
}
unsigned long long nextSerial() {
  static unsigned long long n = 0;
  return ++n;
}

}  // namespace render

namespace {
Renderer* gCurrent = nullptr;
}

struct Renderer::Impl {
  std::unique_ptr<render::Device> device;
  std::unique_ptr<render::Painter> painter;
  RenderSettings settings;
  bool settingsReady = false;
  FrameStats stats;
  std::set<std::string, std::less<>> warnedLayers;
  std::uint64_t frames = 0;
  // the screen size before this renderer, given back when it goes
  int screenWidthBefore = 0, screenHeightBefore = 0;

  struct WorldItem {
    int layer;
    int order;
    float depth;
    unsigned long long serial;
    WorldRenderer* r;
    int clip;  // index into worldClipRects, -1 none
  };
  std::vector<WorldItem> world;
  std::vector<SDL_Rect> worldClipRects;

  // the clip rectangles of this camera's view, and which one holds for an object
  void measureWorldClips(const render::View& view);
  int worldClipOf(const GameObject& o) const;

  struct GraphicItem {
    int layerOrder;
    int layerSeq;
    int clip;  // index into clips, -1 none
    Graphic* g;
  };
  std::vector<GraphicItem> graphics;
  std::vector<ScreenRect> clips;

  void collectInterface(GameObject& o, int layerOrder, int layerSeq, int clip, int& seqCounter);
  // the interface's graphics in drawing order, then drawn
  void collectInterfaceAll();
  void drawCollectedInterface();
};

Color PixelImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  impl_->painter = std::make_unique<render::Painter>(*impl_->device, impl_->settings);
  gCurrent = this;
  impl_->screenWidthBefore = Screen::width();
  impl_->screenHeightBefore = Screen::height();
  render::Pictures::instance().clearErrors();
  render::Fonts::instance().clearErrors();
  Screen::setSize(impl_->device->width(), impl_->device->height());
  if (!impl_->device->headless()) render::setWindow(impl_->device->sdlWindow(), impl_->device->sdl());
}

Renderer::~Renderer() {
  if (!impl_->device->headless()) render::setWindow(nullptr, nullptr);
  impl_->painter.reset();
  if (gCurrent == this) gCurrent = nullptr;
  Screen::setSize(impl_->screenWidthBefore, impl_->screenHeightBefore);
}

Renderer* Renderer::current() { return gCurrent; }

bool openUrl(const std::string& address) {
  Renderer* r = Renderer::current();
  if (!r || r->headless()) {
    log::info("without a window the address is not opened: {}", address);
    return false;
  }
  if (SDL_OpenURL(address.c_str()) != 0) {
    log::warn("the address {} could not be opened: {}", address, SDL_GetError());
    return false;
  }
  log::info("opened {}", address);
  return true;
}

std::unique_ptr<Renderer> Renderer::createHeadless(int width, int height) {
  auto impl = std::make_unique<Impl>();
  std::string error;
  impl->device = render::Device::headless(width, height, error);
  if (!impl->device) {
    log::error("headless renderer: {}", error);
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::createWindow(const std::string& title, int width, int height, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->device = render::Device::window(title, width, height, error);
  if (!impl->device) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

bool Renderer::loadSettings(const std::filesystem::path& assetRoot, std::string& error) {
  RenderSettings s;
  if (!RenderSettings::load(assetRoot / "data" / "render.json", s, error)) return false;
  setSettings(std::move(s));
  return true;
}

void Renderer::setSettings(RenderSettings settings) {
  impl_->settings = std::move(settings);
  impl_->settingsReady = true;
  impl_->painter->setSettings(impl_->settings);
}

const RenderSettings& Renderer::settings() const { return impl_->settings; }

int Renderer::width() const { return impl_->device->width(); }
int Renderer::height() const { return impl_->device->height(); }
bool Renderer::headless() const { return impl_->device->headless(); }
bool Renderer::accelerated() const { return !impl_->device->software(); }
std::string Renderer::backendName() const { return impl_->device->name(); }
const Renderer::FrameStats& Renderer::lastFrameStats() const { return impl_->stats; }

PixelImage Renderer::readPixels() const { return impl_->device->readPixels(); }
void Renderer::setKeepFrames(bool keep) { impl_->device->keepFrames(keep); }

bool Renderer::savePng(const std::filesystem::path& file, std::string& error) const {
  PixelImage img = readPixels();
  if (img.empty()) {
    error = "no frame has been drawn";
    return false;
  }
  return img.savePng(file, error);
}

void PixelImage::set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  SDL_Color k = render::toSdl(c);
  std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  p[0] = k.r;
  p[1] = k.g;
  p[2] = k.b;
  p[3] = k.a;
}

PixelImage PixelImage::filled(int width, int height, Color c) {
  PixelImage img;
  img.width = std::max(0, width);
  img.height = std::max(0, height);
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  SDL_Color k = render::toSdl(c);
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = k.r;
    img.rgba[i + 1] = k.g;
    img.rgba[i + 2] = k.b;
    img.rgba[i + 3] = k.a;
  }
  return img;
}

bool PixelImage::savePng(const std::filesystem::path& file, std::string& error) const {
  if (empty()) {
    error = "the picture is empty";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    error = "cannot write '" + file.string() + "': " + IMG_GetError();
    return false;
  }
  return true;
}

bool PixelImage::load(const std::filesystem::path& file, PixelImage& out, std::string& error) {
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (raw) SDL_FreeSurface(raw);
  if (!s) {
    error = "cannot read '" + file.string() + "': " + IMG_GetError();
    return false;
  }
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
  for (int y = 0; y < s->h; ++y) {
    std::memcpy(&out.rgba[static_cast<std::size_t>(y) * s->w * 4], static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<std::size_t>(s->w) * 4);
  }
  SDL_FreeSurface(s);
  return true;
}

std::vector<std::string> Renderer::assetErrors() const {
  std::vector<std::string> out = render::Pictures::instance().errors();
  for (const auto& f : render::Fonts::instance().errors()) out.push_back(f);
  return out;
}

bool Renderer::preloadPicture(const std::string& name) { return render::Pictures::instance().get(name) != nullptr; }

bool Renderer::preloadFonts() {
  bool ok = true;
  for (const auto& [family, f] : impl_->settings.fontFamilies) {
    for (const std::string* file : {&f.regular, &f.bold}) {
      if (!file->empty() && !render::Fonts::instance().check(*file)) ok = false;
    }
  }
  return ok;
}

void Renderer::beginFrame() {
  if (!impl_->device->headless()) render::pumpEvents();
}

void Renderer::render() {
  Impl& m = *impl_;
  if (!m.settingsReady) {
    std::string error;
    if (!loadSettings(render::assetRoot(), error)) {
      log::warn("{}; using the built-in sorting layers and fonts", error);
      setSettings(render::activeSettings());
    }
  }
  render::Device& dev = *m.device;
  dev.refreshSize();
  Screen::setSize(dev.width(), dev.height());
  render::Painter& p = *m.painter;
  p.beginFrame(++m.frames);
  SDL_Renderer* sdl = dev.sdl();
  SDL_RenderSetClipRect(sdl, nullptr);

  // an opaque picture over the whole frame at the bottom of the interface
  // (a menu's backdrop) hides the cleared frame and the world: neither is drawn
  m.collectInterfaceAll();
  const bool covered = !m.graphics.empty() && m.graphics.front().clip < 0 &&
                       m.graphics.front().g->coversFrame(m.graphics.front().g->screenRect(), dev.width(), dev.height());
  std::vector<Camera*> cams = covered ? std::vector<Camera*>{} : Camera::allCameras();
  if (cams.empty() && !covered) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
  }
  const int defaultLayer = std::max(0, m.settings.sortingLayerIndex("Default"));
  for (Camera* cam : cams) {
    if (cam->clearBackground) {
      SDL_Color c = render::toSdl(cam->backgroundColor);
      SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, 255);
      SDL_RenderClear(sdl);
    }
    p.setView(render::View::of(*cam, dev.width(), dev.height()));
    m.world.clear();
    m.measureWorldClips(p.view());
    for (WorldRenderer* r : render::worldRenderers()) {
      GameObject& o = r->gameObject();
      if (o.destroyed() || !(cam->cullingMask & (1u << (o.layer() & 31)))) continue;
      int layer = m.settings.sortingLayerIndex(r->sortingLayerName);
      if (layer < 0) {
        if (m.warnedLayers.insert(r->sortingLayerName).second) {
          log::warn("object '{}' asks for the sorting layer '{}', which render.json does not list; it draws in 'Default'",
                    o.path(), r->sortingLayerName);
        }
        layer = defaultLayer;
      }
      m.world.push_back({layer, r->sortingOrder, r->sortDepth(), r->enableSerial_, r, m.worldClipOf(o)});
    }
    std::sort(m.world.begin(), m.world.end(), [](const Impl::WorldItem& a, const Impl::WorldItem& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.serial < b.serial;
    });
    int currentClip = -1;
    for (auto& item : m.world) {
      if (item.clip != currentClip) {
        currentClip = item.clip;
        p.setClip(item.clip < 0 ? nullptr : &m.worldClipRects[static_cast<std::size_t>(item.clip)]);
      }
      item.r->draw(p);
      ++p.stats.worldDrawn;
    }
    p.setClip(nullptr);
  }
  m.drawCollectedInterface();
  SDL_RenderSetClipRect(sdl, nullptr);
  p.endFrame();
  m.stats = p.stats;
  dev.present();
}

void Renderer::Impl::measureWorldClips(const render::View& view) {
  worldClipRects.clear();
  for (WorldClip* clip : render::worldClips()) {
    const Transform& t = clip->transform();
    Vec3 s = t.lossyScale();
    Vec3 c = t.transformPoint({clip->offset.x, clip->offset.y, 0});
    Vec2 a = view.toScreen(c - Vec3(clip->size.x * s.x * 0.5f, clip->size.y * s.y * 0.5f, 0));
    Vec2 b = view.toScreen(c + Vec3(clip->size.x * s.x * 0.5f, clip->size.y * s.y * 0.5f, 0));
    int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))), y0 = static_cast<int>(std::floor(std::min(a.y, b.y)));
    int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x))), y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
    worldClipRects.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
  }
}

int Renderer::Impl::worldClipOf(const GameObject& o) const {
  const auto& clips = render::worldClips();
  if (clips.empty()) return -1;
  for (const GameObject* a = &o; a; a = a->parentObject()) {
    for (std::size_t i = 0; i < clips.size(); ++i) {
      if (&clips[i]->gameObject() == a) return static_cast<int>(i);
    }
  }
  return -1;
}

void Renderer::Impl::collectInterface(GameObject& o, int layerOrder, int layerSeq, int clip, int& seqCounter) {
  if (!o.activeInHierarchy() || o.destroyed()) return;
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* layer = dynamic_cast<ScreenLayer*>(c.get())) {
      layerOrder = layer->screenSortingOrder();
      layerSeq = ++seqCounter;
    }
  }
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* cl = dynamic_cast<ScreenClip*>(c.get())) {
      ScreenRect r;
      if (cl->clipRect(r)) {
        if (clip >= 0) r = ScreenRect::intersect(clips[static_cast<std::size_t>(clip)], r);
        clips.push_back(r);
        clip = static_cast<int>(clips.size()) - 1;
      }
    }
  }
  for (const auto& c : o.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) {
      graphics.push_back({layerOrder, layerSeq, clip, g});
    }
  }
  for (Transform* child : o.transform().children()) collectInterface(child->gameObject(), layerOrder, layerSeq, clip, seqCounter);
}

void Renderer::Impl::collectInterfaceAll() {
  graphics.clear();
  clips.clear();
  if (render::enabledGraphics() <= 0 || !Engine::exists()) return;
  int seq = 0;
  for (const auto& o : Engine::current().objects()) {
    if (!o->parentObject()) collectInterface(*o, 0, 0, -1, seq);
  }
  std::stable_sort(graphics.begin(), graphics.end(), [](const GraphicItem& a, const GraphicItem& b) {
    if (a.layerOrder != b.layerOrder) return a.layerOrder < b.layerOrder;
    return a.layerSeq < b.layerSeq;
  });
}

void Renderer::Impl::drawCollectedInterface() {
  if (graphics.empty()) return;
  render::Painter& p = *painter;
  const int h = device->height();
  int currentClip = -2;
  for (const auto& item : graphics) {
    if (item.clip >= 0) {
      const ScreenRect& c = clips[static_cast<std::size_t>(item.clip)];
      if (c.width <= 0 || c.height <= 0) continue;  // clipped away entirely
    }
    if (item.clip != currentClip) {
      currentClip = item.clip;
      if (item.clip < 0) {
        p.setClip(nullptr);
      } else {
        const ScreenRect& c = clips[static_cast<std::size_t>(item.clip)];
        int x0 = static_cast<int>(std::floor(c.x)), x1 = static_cast<int>(std::ceil(c.xMax()));
        int y0 = static_cast<int>(std::floor(h - c.yMax())), y1 = static_cast<int>(std::ceil(h - c.y));
        SDL_Rect r{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
        p.setClip(&r);
      }
    }
    ScreenRect where = item.g->screenRect();
    item.g->draw(p, where);
    ++p.stats.graphicsDrawn;
  }
  p.setClip(nullptr);
}

}  // namespace rt
