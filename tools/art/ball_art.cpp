// Draws every ball twice: a shaded sprite (ball_N.png) for icons and the HUD,
// and an equirectangular surface map (ball_N_map.png) the renderer projects
// onto a disc to show a rolling ball, plus the lighting overlay for that disc
// (ball_shade.png). Sprite and overlay share one light, so a projected map
// under the overlay looks like the sprite.
//
// Map layout: x is longitude from -180 deg (left edge) to +180 deg, with 0 deg,
// the front number circle, in the middle; y is latitude from +90 deg (top) to
// -90 deg. The second number circle sits at +-180 deg, the left/right edges.

#include <cmath>

#include <fmt/format.h>

#include "artkit/job.h"
#include "artkit/sphere.h"
#include "ball_surface.h"

namespace {

using art::Rgba;
using art::Vec3;
using ball_art::BallSurface;

art::Image drawMap(const BallSurface& ball, int w, int h) {
  art::Image img(w, h);
  constexpr int kSamples = 3;
  img.fill([&](int x, int y) {
    Rgba acc{0, 0, 0, 0};
    for (int sy = 0; sy < kSamples; ++sy)
      for (int sx = 0; sx < kSamples; ++sx) {
        const double lon = ((x + (sx + 0.5) / kSamples) / w) * 2 * M_PI - M_PI;
        const double lat = M_PI / 2 - ((y + (sy + 0.5) / kSamples) / h) * M_PI;
        const Rgba c = ball.albedo({std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)});
        acc.r += c.r;
        acc.g += c.g;
        acc.b += c.b;
      }
    const double n = kSamples * kSamples;
    return Rgba{acc.r / n, acc.g / n, acc.b / n, 1};
  });
  return img;
}

// Calls f(view normal, weight) for each covered sub-sample of pixel (x, y) of a
// disc filling a size x size picture; returns the covered fraction.
template <class F>
double overDisc(int x, int y, int size, F&& f) {
  constexpr int kSamples = 4;
  const double r = size / 2.0;
  int covered = 0;
  for (int sy = 0; sy < kSamples; ++sy)
    for (int sx = 0; sx < kSamples; ++sx) {
      const double nx = (x + (sx + 0.5) / kSamples - r) / r;
      const double ny = -(y + (sy + 0.5) / kSamples - r) / r;
      const double d2 = nx * nx + ny * ny;
      if (d2 >= 1.0) continue;
      ++covered;
      f(Vec3{nx, ny, std::sqrt(1.0 - d2)});
    }
  return covered / static_cast<double>(kSamples * kSamples);
}

art::Image drawSprite(const BallSurface& ball, int size, double tiltDeg) {
  art::Image img(size, size);
  const double ca = std::cos(tiltDeg * M_PI / 180), sa = std::sin(tiltDeg * M_PI / 180);
  img.fill([&](int x, int y) {
    Rgba acc{0, 0, 0, 0};
    int n = 0;
    const double cover = overDisc(x, y, size, [&](Vec3 v) {
      // Seen a little from above: the pole leans towards the viewer.
      const Vec3 local{v.x, v.y * ca + v.z * sa, -v.y * sa + v.z * ca};
      const Rgba a = ball.albedo(local);
      const art::SphereShade s = art::shadeSphere(v);
      acc.r += a.r * s.light * (1 - s.specular) + s.specular;
      acc.g += a.g * s.light * (1 - s.specular) + s.specular;
      acc.b += a.b * s.light * (1 - s.specular) + s.specular;
      ++n;
    });
    if (n == 0) return Rgba{0, 0, 0, 0};
    return Rgba{acc.r / n, acc.g / n, acc.b / n, cover};
  });
  return img;
}

art::Image drawShade(int size) {
  art::Image img(size, size);
  img.fill([&](int x, int y) {
    double alpha = 0, grey = 0;
    int n = 0;
    const double cover = overDisc(x, y, size, [&](Vec3 v) {
      const art::SphereShade s = art::shadeSphere(v);
      const double a = 1 - s.light * (1 - s.specular);
      alpha += a;
      grey += a > 1e-6 ? s.specular / a : 0;
      ++n;
    });
    if (n == 0) return Rgba{0, 0, 0, 0};
    const double g = grey / n;
    return Rgba{g, g, g, alpha / n * cover};
  });
  return img;
}

void generate(art::Job& job) {
  const auto t = job.document("data");
  const int size = t.at("spriteSize").get<int>();
  for (int n = 0; n <= 15; ++n) {
    const BallSurface ball(n, t);
    job.save(drawSprite(ball, size, t.at("spriteTiltDegrees").get<double>()), fmt::format("textures/ball_{}.png", n));
    // Drawn small directly: a renderer shrinking the big sprite 3x with bilinear filtering blurs the number.
    job.save(drawSprite(ball, t.at("iconSize").get<int>(), t.at("spriteTiltDegrees").get<double>()),
             fmt::format("textures/ball_{}_icon.png", n));
    job.save(drawMap(ball, t.at("mapWidth").get<int>(), t.at("mapHeight").get<int>()),
             fmt::format("textures/ball_{}_map.png", n));
  }
  job.save(drawShade(size), "textures/ball_shade.png");
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("ball_art", argc, argv, generate); }
