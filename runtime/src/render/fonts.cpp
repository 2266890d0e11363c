#include "render/fonts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef POOL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "render/pictures.h"
#include "runtime/log.h"

namespace rt::render {

struct Fonts::FileData {
  std::vector<unsigned char> bytes;
};

bool Face::provides(std::uint32_t cp) {
  auto it = has.find(cp);
  if (it != has.end()) return it->second;
  bool yes = TTF_GlyphIsProvided32(font, cp) != 0;
  has.emplace(cp, yes);
  return yes;
}

std::vector<std::pair<std::uint32_t, std::size_t>> decodeUtf8(const std::string& s) {
  std::vector<std::pair<std::uint32_t, std::size_t>> out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t start = i;
    unsigned char c = p[i];
    std::uint32_t cp = 0xFFFD;
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= n + (extra == 0 ? 1 : 0)) {
      ++i;
    } else {
      cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
      bool ok = true;
      for (int k = 1; k <= extra; ++k) {
        if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (p[i + k] & 0x3F);
      }
      if (ok) {
        i += extra + 1;
      } else {
        cp = 0xFFFD;
        ++i;
      }
    }
    out.emplace_back(cp, start);
  }
  return out;
}

namespace {

// Marks and joiners shape with the character before them, so they stay in its font.
bool attachesToPrevious(std::uint32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) ||
         (cp >= 0x0E47 && cp <= 0x0E4E) || (cp >= 0x3099 && cp <= 0x309A) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
         (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D || cp == 0x200C;
}

// Characters every script shares; they stay in the font of the run around them.
bool neutral(std::uint32_t cp) {
  return cp == ' ' || (cp >= '!' && cp <= '/') || (cp >= ':' && cp <= '@') || (cp >= '0' && cp <= '9') ||
         cp == 0x00A0;
}

// Chinese and Japanese characters: a line may break before and after each.
bool breaksAround(std::uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF) || (cp >= 0xAC00 && cp <= 0xD7AF);
}

SDL_Color toSdlOpaque(Color c) {
  auto u = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {u(c.r), u(c.g), u(c.b), 255};
}

std::string encodeKey(const std::string& text, const TextStyle& st, int wrap, float spacing, int align, Color f, Color o) {
  SDL_Color a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
  if (st.outline > 0) {
    auto u = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    a = {u(f.r), u(f.g), u(f.b), 255};
    b = {u(o.r), u(o.g), u(o.b), 255};
  }
  char head[160];
  std::snprintf(head, sizeof head, "%d|%d|%d|%d|%.3f|%d|%02x%02x%02x|%02x%02x%02x|", st.bold ? 1 : 0, st.pixelSize,
                st.outline, wrap, static_cast<double>(spacing), align, a.r, a.g, a.b, b.r, b.g, b.b);
  return std::string(head) + st.font + '\x1f' + text;
}

}  // namespace

Fonts& Fonts::instance() {
  static Fonts f;
  return f;
}

Fonts::Fonts() {
  if (!TTF_WasInit() && TTF_Init() != 0) log::error("the font library cannot start: {}", TTF_GetError());
}

Fonts::~Fonts() {
  clear();
  if (TTF_WasInit()) TTF_Quit();
#ifdef POOL_HAVE_FONTCONFIG
  if (fontconfigReady_) FcFini();
#endif
}

void Fonts::clear() {
  layouts_.clear();
  for (auto& [k, t] : textures_) SDL_DestroyTexture(t.texture);
  textures_.clear();
  for (auto& [k, f] : faces_) TTF_CloseFont(f->font);
  faces_.clear();
  files_.clear();
  missing_.clear();
  errors_.clear();
  systemByChar_.clear();
  warnedChar_.clear();
}

Face* Fonts::open(const std::string& file, const std::string& displayName, int index, int px, int outline,
                  const std::string& script, bool logMissing) {
  std::string key = file + "|" + std::to_string(index) + "|" + std::to_string(px) + "|" + std::to_string(outline);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
  if (missing_.count(file)) return nullptr;
  if (!TTF_WasInit()) return nullptr;
  auto& data = files_[file];
  if (!data) {
    std::ifstream in(file, std::ios::binary);
    auto d = std::make_shared<FileData>();
    if (in) d->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (d->bytes.empty()) {
      files_.erase(file);
      missing_[file] = true;
      if (logMissing) {
        log::error("font '{}' cannot be read ({})", displayName, file);
        if (std::find(errors_.begin(), errors_.end(), displayName) == errors_.end()) errors_.push_back(displayName);
      }
      return nullptr;
    }
    data = d;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data->bytes.data(), static_cast<int>(data->bytes.size()));
  TTF_Font* font = TTF_OpenFontIndexRW(rw, 1, px, index);
  if (!font) {
    missing_[file] = true;
    if (logMissing) {
      log::error("font '{}' cannot be read ({}): {}", displayName, file, TTF_GetError());
      if (std::find(errors_.begin(), errors_.end(), displayName) == errors_.end()) errors_.push_back(displayName);
    }
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  if (outline > 0) TTF_SetFontOutline(font, outline);
  if (!script.empty()) TTF_SetFontScriptName(font, script.c_str());
  auto face = std::make_unique<Face>();
  face->name = displayName;
  face->font = font;
  face->ascent = TTF_FontAscent(font);
  face->descent = -TTF_FontDescent(font);
  face->lineSkip = TTF_FontLineSkip(font);
  face->script = script;
  Face* out = face.get();
  faces_[key] = std::move(face);
  return out;
}

bool Fonts::check(const std::string& name) {
  std::filesystem::path root = assetRoot();
  std::string path = root.empty() ? name : (root / name).string();
  return open(path, name, 0, 16, 0, "", true) != nullptr;
}

std::vector<Face*> Fonts::chain(const RenderSettings& settings, const TextStyle& style, int outline) {
  std::vector<Face*> out;
  std::filesystem::path root = assetRoot();
  auto add = [&](const std::string& name) {
    std::string file, script;
    if (auto fam = settings.fontFamilies.find(name); fam != settings.fontFamilies.end()) {
      file = style.bold && !fam->second.bold.empty() ? fam->second.bold : fam->second.regular;
      script = fam->second.script;
    } else {
      file = name;
    }
    if (file.empty()) return;
    std::string path = root.empty() ? file : (root / file).string();
    if (Face* f = open(path, file, 0, style.pixelSize, outline, script, true)) {
      if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    }
  };
  add(style.font.empty() ? settings.defaultFont : style.font);
  for (const auto& f : settings.fallbackFonts) add(f);
  return out;
}

Face* Fonts::systemFace(std::uint32_t cp, const TextStyle& style, int outline) {
  auto found = systemByChar_.find(cp);
  if (found == systemByChar_.end()) {
    std::pair<std::string, int> choice{"", 0};
#ifdef POOL_HAVE_FONTCONFIG
    if (!fontconfigStarted_) fontconfigReady_ = FcInit() == FcTrue;
    fontconfigStarted_ = true;
    if (fontconfigReady_) {
      FcPattern* pat = FcPatternCreate();
      FcCharSet* cs = FcCharSetCreate();
      FcCharSetAddChar(cs, cp);
      FcPatternAddCharSet(pat, FC_CHARSET, cs);
      FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult result;
      FcFontSet* set = FcFontSort(nullptr, pat, FcTrue, nullptr, &result);
      if (set) {
        for (int i = 0; i < set->nfont && choice.first.empty(); ++i) {
          FcCharSet* have = nullptr;
          FcChar8* file = nullptr;
          int index = 0;
          if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &have) == FcResultMatch && FcCharSetHasChar(have, cp) &&
              FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            std::string f = reinterpret_cast<const char*>(file);
            auto ext = std::filesystem::path(f).extension().string();
            if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".TTF" || ext == ".OTF") choice = {f, index};
          }
        }
        FcFontSetDestroy(set);
      }
      FcCharSetDestroy(cs);
      FcPatternDestroy(pat);
    }
#endif
    if (choice.first.empty()) {
      // no fontconfig answer: look through the font folders
      if (!systemScanned_) {
        systemScanned_ = true;
        for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts", "/system/fonts", "/Library/Fonts"}) {
          std::error_code ec;
          if (!std::filesystem::is_directory(dir, ec)) continue;
          for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
               !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            auto ext = it->path().extension().string();
            if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") systemFiles_.push_back(it->path().string());
          }
        }
        std::sort(systemFiles_.begin(), systemFiles_.end());
      }
      for (const auto& f : systemFiles_) {
        Face* probe = open(f, f, 0, 12, 0, "", false);
        if (probe && probe->provides(cp)) {
          choice = {f, 0};
          break;
        }
      }
    }
    found = systemByChar_.emplace(cp, choice).first;
  }
  if (found->second.first.empty()) return nullptr;
  Face* f = open(found->second.first, found->second.first, found->second.second, style.pixelSize, outline, "", false);
  return f && f->provides(cp) ? f : nullptr;
}

const TextLayout& Fonts::layout(const RenderSettings& settings, const std::string& text, const TextStyle& style,
                                int wrapWidth, float lineSpacing) {
  char id[32];
  std::snprintf(id, sizeof id, "%p|", static_cast<const void*>(&settings));
  std::string key = id + encodeKey(text, style, wrapWidth, lineSpacing, 0, Color::white(), Color::white());
  auto it = layouts_.find(key);
  if (it != layouts_.end()) return it->second;
  // a plain bound: texts that change every frame must not pile up
  if (layouts_.size() > 2048) layouts_.clear();
  return layouts_.emplace(std::move(key), layoutNow(settings, text, style, wrapWidth, lineSpacing)).first->second;
}

TextLayout Fonts::layoutNow(const RenderSettings& settings, const std::string& text, const TextStyle& style,
                            int wrapWidth, float lineSpacing) {
  TextLayout out;
  std::vector<Face*> faces = chain(settings, style, 0);
  std::vector<Face*> outlineFaces;
  if (style.outline > 0) outlineFaces = chain(settings, style, style.outline);
  if (faces.empty()) return out;
  Face* primary = faces.front();

  auto cps = decodeUtf8(text);
  // the font of each character
  std::vector<Face*> faceOf(cps.size(), primary);
  Face* current = nullptr;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    std::uint32_t cp = cps[i].first;
    Face* pick = nullptr;
    if (cp == '\n') {
      pick = current ? current : primary;
    } else if (attachesToPrevious(cp) && current) {
      pick = current;
    } else if (neutral(cp) && current && current->provides(cp)) {
      pick = current;
    } else {
      for (Face* f : faces) {
        if (f->provides(cp)) {
          pick = f;
          break;
        }
      }
      if (!pick && settings.systemFontFallback) pick = systemFace(cp, style, 0);
      if (!pick) {
        if (!warnedChar_[cp]) {
          warnedChar_[cp] = true;
          log::warn("no font has the character U+{:04X}", cp);
        }
        pick = primary;
      }
    }
    faceOf[i] = pick;
    current = pick;
  }
  auto outlineOf = [&](Face* f) -> Face* {
    if (style.outline <= 0) return nullptr;
    for (std::size_t k = 0; k < faces.size() && k < outlineFaces.size(); ++k) {
      if (faces[k] == f) return outlineFaces[k];
    }
    // a system font: open its outlined twin
    for (auto& [key, face] : faces_) {
      if (face.get() == f) {
        std::string file = key.substr(0, key.find('|'));
        return open(file, f->name, 0, style.pixelSize, style.outline, f->script, false);
      }
    }
    return nullptr;
  };
  auto bytesOf = [&](std::size_t a, std::size_t b) {
    std::size_t from = cps[a].second;
    std::size_t to = b < cps.size() ? cps[b].second : text.size();
    return text.substr(from, to - from);
  };
  auto measure = [&](Face* f, const std::string& s) {
    int w = 0, h = 0;
    if (!s.empty()) TTF_SizeUTF8(f->font, s.c_str(), &w, &h);
    return w;
  };
  // width of characters [a, b) split into runs of one font
  auto widthOf = [&](std::size_t a, std::size_t b) {
    int w = 0;
    std::size_t s = a;
    for (std::size_t i = a + 1; i <= b; ++i) {
      if (i == b || faceOf[i] != faceOf[s]) {
        w += measure(faceOf[s], bytesOf(s, i));
        s = i;
      }
    }
    return w;
  };

  // lines as ranges of characters
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::size_t paraStart = 0;
  for (std::size_t i = 0; i <= cps.size(); ++i) {
    if (i < cps.size() && cps[i].first != '\n') continue;
    std::size_t end = i;
    if (wrapWidth <= 0 || paraStart == end) {
      lines.emplace_back(paraStart, end);
    } else {
      // break opportunities: after spaces, around Chinese and Japanese characters
      std::size_t lineStart = paraStart, lastBreak = paraStart;
      std::size_t k = paraStart;
      while (k < end) {
        std::size_t next = k + 1;
        bool canBreakAfter = next >= end || cps[k].first == ' ' ||
                             (breaksAround(cps[k].first) && !attachesToPrevious(cps[next].first)) ||
                             (breaksAround(cps[next].first) && cps[k].first != ' ');
        if (canBreakAfter) {
          // trailing spaces do not count against the width
          std::size_t visibleEnd = next;
          while (visibleEnd > lineStart && cps[visibleEnd - 1].first == ' ') --visibleEnd;
          if (widthOf(lineStart, visibleEnd) > wrapWidth) {
            if (lastBreak > lineStart) {
              lines.emplace_back(lineStart, lastBreak);
              lineStart = lastBreak;
              continue;  // measure this piece again on the new line
            }
            // one piece wider than the line: cut it where it stops fitting
            std::size_t cut = lineStart + 1;
            while (cut < next && (attachesToPrevious(cps[cut].first) || widthOf(lineStart, cut + 1) <= wrapWidth)) ++cut;
            lines.emplace_back(lineStart, cut);
            lineStart = lastBreak = cut;
            k = cut;
            continue;
          }
          lastBreak = next;
        }
        k = next;
      }
      lines.emplace_back(lineStart, end);
    }
    paraStart = end + 1;
  }

  for (auto [a, b] : lines) {
    while (b > a && cps[b - 1].first == ' ') --b;  // trailing spaces take no room
    TextLayout::Line line;
    int x = 0;
    std::size_t s = a;
    for (std::size_t i = a + 1; i <= b && a < b; ++i) {
      if (i == b || faceOf[i] != faceOf[s]) {
        TextLayout::Segment seg;
        seg.face = faceOf[s];
        seg.outlineFace = outlineOf(seg.face);
        seg.text = bytesOf(s, i);
        seg.width = measure(seg.face, seg.text);
        seg.x = x;
        x += seg.width;
        line.ascent = std::max(line.ascent, seg.face->ascent);
        line.height = std::max(line.height, seg.face->ascent + seg.face->descent);
        line.segments.push_back(std::move(seg));
        s = i;
      }
    }
    line.width = x;
    if (line.ascent == 0) line.ascent = primary->ascent;
    line.height = std::max({line.height, primary->lineSkip, line.ascent + primary->descent});
    line.height = static_cast<int>(std::lround(line.height * lineSpacing));
    out.width = std::max(out.width, line.width);
    out.height += line.height;
    out.lines.push_back(std::move(line));
  }
  if (style.outline > 0) {
    out.width += 2 * style.outline;
    out.height += 2 * style.outline;
  }
  return out;
}

Fonts::TextTexture Fonts::texture(SDL_Renderer* renderer, const RenderSettings& settings, const std::string& text,
                                  const TextStyle& style, int wrapWidth, float lineSpacing, int align, Color fill,
                                  Color outline, std::uint64_t frame) {
  std::string key = encodeKey(text, style, wrapWidth, lineSpacing, align, fill, outline);
  auto it = textures_.find({renderer, key});
  if (it != textures_.end()) {
    it->second.lastUsed = frame;
    return {it->second.texture, it->second.w, it->second.h};
  }
  const TextLayout& lay = layout(settings, text, style, wrapWidth, lineSpacing);
  if (lay.width <= 0 || lay.height <= 0) return {};
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, lay.width, lay.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!block) return {};
  const bool outlined = style.outline > 0;
  SDL_Color fillC = outlined ? toSdlOpaque(fill) : SDL_Color{255, 255, 255, 255};
  SDL_Color lineC = toSdlOpaque(outline);
  // transparent pixels carry the letters' colour, so soft edges blend without dark fringes
  SDL_Color ground = outlined ? lineC : fillC;
  SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, ground.r, ground.g, ground.b, 0));
  int top = outlined ? style.outline : 0;
  const int inner = lay.width - (outlined ? 2 * style.outline : 0);
  for (const auto& line : lay.lines) {
    int left = (outlined ? style.outline : 0) + (align == 1 ? (inner - line.width) / 2 : align == 2 ? inner - line.width : 0);
    for (const auto& seg : line.segments) {
      int y = top + line.ascent - seg.face->ascent;
      if (outlined && seg.outlineFace) {
        if (SDL_Surface* o = TTF_RenderUTF8_Blended(seg.outlineFace->font, seg.text.c_str(), lineC)) {
          SDL_Rect d{left + seg.x - style.outline, y - style.outline, o->w, o->h};
          SDL_SetSurfaceBlendMode(o, SDL_BLENDMODE_BLEND);
          SDL_BlitSurface(o, nullptr, block, &d);
          SDL_FreeSurface(o);
        }
      }
      if (SDL_Surface* g = TTF_RenderUTF8_Blended(seg.face->font, seg.text.c_str(), fillC)) {
        SDL_Rect d{left + seg.x, y, g->w, g->h};
        SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(g, nullptr, block, &d);
        SDL_FreeSurface(g);
      }
    }
    top += line.height;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, block);
  SDL_FreeSurface(block);
  if (!t) return {};
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  textures_[{renderer, key}] = CachedText{t, lay.width, lay.height, frame};
  return {t, lay.width, lay.height};
}

void Fonts::endFrame(SDL_Renderer* renderer, std::uint64_t frame) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->first.first == renderer && frame - it->second.lastUsed > 120) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void Fonts::dropTextures(SDL_Renderer* renderer) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->first.first == renderer) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace rt::render
