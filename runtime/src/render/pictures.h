#pragma once
// Pictures read from the asset folder, kept in memory as ARGB8888 surfaces
// with straight alpha. Shared by every renderer and by the components that
// need a picture's size without drawing it.

#include <SDL.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rt::render {

struct Picture {
  std::string name;
  SDL_Surface* surface = nullptr;
  int width = 0;
  int height = 0;
  /// Changes whenever a picture is read again, so derived copies know they are stale.
  unsigned long long serial = 0;
  /// Whether every pixel is fully opaque: -1 not yet known.
  mutable int opaque = -1;
};

/// Whether every pixel of the picture is fully opaque (worked out once).
bool fullyOpaque(const Picture& picture);

class Pictures {
 public:
  static Pictures& instance();
  /// False once the process's pictures are gone (at exit).
  static bool alive();
  ~Pictures();

  /// The picture under the live engine's asset folder; null (logged once and
  /// listed in errors) when it cannot be read.
  const Picture* get(const std::string& name);
  /// The same, from an explicit folder.
  const Picture* get(const std::filesystem::path& root, const std::string& name);
  /// Every picture that could not be read, by asset name, once each.
  const std::vector<std::string>& errors() const { return errors_; }
  /// Forgets the errors (a new renderer starts with none); pictures that failed are tried again.
  void clearErrors() {
    errors_.clear();
    failed_.clear();
  }
  /// Forgets everything read (and every error); pictures made at run time stay.
  void clear();

  /// Keeps a picture made at run time under a name of its own (taking the
  /// surface, ARGB8888 with straight alpha); get(name) answers it first.
  const Picture* putMemory(const std::string& name, SDL_Surface* surface);
  void forgetMemory(const std::string& name);

 private:
  const Picture* keep(Picture& p, const std::string& name, SDL_Surface* surface);
  std::map<std::string, Picture> memory_;
  std::map<std::string, Picture> loaded_;
  std::map<std::string, bool> failed_;
  std::vector<std::string> errors_;
  unsigned long long serial_ = 0;
};

/// The live engine's asset folder (empty without an engine).
std::filesystem::path assetRoot();

/// A copy of `src` (ARGB8888, straight alpha) resampled to w x h with a tent
/// filter widened for shrinking, so pictures drawn smaller stay smooth.
SDL_Surface* resample(const SDL_Surface* src, int w, int h);

}  // namespace rt::render
