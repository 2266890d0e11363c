// Draws the nine cues (cue_0..8.png): long sprites seen from above, butt at
// the left, tip at the right end, shaded as a tapered cylinder. Each design
// is data: section colours and a pattern per section.

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "artkit/job.h"
#include "artkit/noise.h"
#include "artkit/sphere.h"

namespace {

using art::Rgba;

double frac(double x) { return x - std::floor(x); }

// How much of the accent colour shows at (u along the section, s around the
// cue from -1 at the bottom edge to +1 at the top edge).
double pattern(const std::string& name, double u, double s, double len, uint32_t seed) {
  if (name == "wood") {
    const double warp = art::fbm(u * len / 240.0, s * 2.0, seed, 3) * 3.0;
    return 0.55 * std::pow(0.5 + 0.5 * std::sin((s * 2.2 + warp) * 2 * M_PI), 4.0);
  }
  if (name == "brushed") return 0.25 * art::valueNoise(u * len / 40.0, s * 30.0, seed);
  if (name == "checker") {
    const int a = static_cast<int>(std::floor(u * len / 13.0)), b = static_cast<int>(std::floor((s + 1) * 2.0));
    return ((a + b) % 2 == 0) ? 1.0 : 0.0;
  }
  if (name == "rings") return frac(u * 7.0) < 0.12 ? 1.0 : 0.0;
  if (name == "points") {
    // Inlaid points from the wrap end, as on a classic cue: one facing the viewer, two at the edges.
    const double w = (1.0 - u) * 0.95;
    double v = 0;
    for (double centre : {0.0, 1.0, -1.0}) {
      const double d = std::abs(s - centre);
      if (d < w * 0.5) v = 1.0;
      else if (d < w * 0.5 + 0.07 && u < 0.97) v = std::max(v, 0.45);  // veneer edge
    }
    return v;
  }
  if (name == "scales") {
    const double row = u * len / 14.0, col = (s + 1) * 3.0 + (static_cast<int>(std::floor(row)) % 2) * 0.5;
    const double fx = frac(col) - 0.5, fy = frac(row);
    const double edge = std::abs(std::hypot(fx * 1.4, fy) - 0.55);
    return edge < 0.09 ? 1.0 : 0.0;
  }
  if (name == "flames") {
    const double tongue = 0.5 + 0.5 * std::sin(s * 11.0 + art::fbm(u * 3, s * 2, seed, 3) * 5.0);
    const double reach = 0.15 + 0.8 * std::pow(tongue, 1.5);
    return u < reach ? 1.0 : (u < reach + 0.04 ? 0.5 : 0.0);
  }
  if (name == "gems") {
    const double cell = frac(u * len / 34.0) - 0.5;
    return (std::abs(cell) * 1.6 + std::abs(s) < 0.32) ? 1.0 : 0.0;
  }
  if (name == "filigree") {
    const double a = u * len / 60.0 * 2 * M_PI;
    const double c1 = std::abs(s - 0.55 * std::sin(a)), c2 = std::abs(s + 0.55 * std::sin(a));
    const double curl = std::abs(std::hypot((frac(u * len / 60.0 + 0.25) - 0.5) * 2.0, s) - 0.22);
    return std::min({c1, c2}) < 0.055 || curl < 0.05 ? 1.0 : 0.0;
  }
  if (name == "lightning") {
    const double zig = std::abs(frac(u * len / 26.0) - 0.5) * 2.0;
    const double d = std::abs(s - (zig - 0.5) * 1.2);
    return d < 0.10 ? 1.0 : d < 0.25 ? 0.35 * (0.25 - d) / 0.15 : 0.0;
  }
  if (name == "runes") {
    const double spiral = std::abs(frac(u * len / 48.0 + s * 0.35) - 0.5);
    const double dots = std::hypot(frac(u * len / 24.0) - 0.5, (s - 0.0) * 0.8);
    return spiral < 0.05 ? 1.0 : (dots < 0.12 ? 0.8 : 0.0);
  }
  if (name == "linen") {
    const double x = u * len, y = s * 10;
    return ((static_cast<int>(std::floor(x / 2.0 + y)) + static_cast<int>(std::floor(x / 2.0 - y))) % 2 == 0) ? 0.25 : 0.0;
  }
  if (name == "leather") return 0.18 * art::fbm(u * len / 3.0, s * 8.0, seed, 2);
  return 0.0;
}

struct Sections {
  double bumper, butt, wrap, forearm, joint, shaft, ferrule;
};

art::Image drawCue(const nlohmann::json& doc, const nlohmann::json& cue, uint32_t seed) {
  // The table shows cue 0 at full scale and every other cue at half scale,
  // so those are drawn at twice the resolution to appear the same size.
  const double k = cue.value("pictureScale", 1.0);
  const int w = static_cast<int>(doc.at("width").get<int>() * k), h = static_cast<int>(doc.at("height").get<int>() * k);
  const double rb = doc.at("buttRadius").get<double>() * k, rt = doc.at("tipRadius").get<double>() * k;
  const auto& sj = doc.at("sections");
  const Sections sec{sj.at("bumper").get<double>(), sj.at("butt").get<double>(), sj.at("wrap").get<double>(),
                     sj.at("forearm").get<double>(), sj.at("joint").get<double>(), sj.at("shaft").get<double>(),
                     sj.at("ferrule").get<double>()};
  const Rgba accent = art::colourAt(cue, "accent"), ring = art::colourAt(cue, "ring");
  const bool metal = cue.at("metal").get<bool>(), emissive = cue.value("emissive", false);
  const art::Vec3 light = art::normalized({-0.3, 0.75, 0.6});
  const art::Vec3 halfway = art::normalized(light + art::Vec3{0, 0, 1});
  art::Image img(w, h);
  const double cy = h / 2.0;
  img.fill([&](int x, int y) {
    constexpr int kS = 3;
    Rgba acc{0, 0, 0, 0};
    double cover = 0;
    for (int sy = 0; sy < kS; ++sy)
      for (int sx = 0; sx < kS; ++sx) {
        const double px = x + (sx + 0.5) / kS, py = y + (sy + 0.5) / kS;
        const double u = px / w;
        // Straight butt, then a steady taper along the shaft; the tip end is rounded.
        double r = u < sec.forearm ? rb - (rb - (rb * 0.86)) * (u / sec.forearm)
                                   : rb * 0.86 - (rb * 0.86 - rt) * ((u - sec.forearm) / (1 - sec.forearm));
        if (u > 0.997) r *= std::sqrt(std::max(0.0, 1 - std::pow((u - 0.997) / 0.003, 2)));
        if (u < 0.002) r *= std::sqrt(std::max(0.0, 1 - std::pow((0.002 - u) / 0.002, 2)));
        const double v = -(py - cy) / r;
        if (std::abs(v) >= 1 || r <= 0) continue;
        const double s = std::asin(v) / (M_PI / 2);
        Rgba base;
        double spec = metal ? 0.7 : 0.45, glow = 0;
        auto section = [&](const char* colour, const char* pat, double u0, double u1) {
          base = art::colourAt(cue, colour);
          const double a = pattern(cue.at(pat).get<std::string>(), (u - u0) / (u1 - u0), s, (u1 - u0) * w / k, seed);
          // A section may inlay its own accent colour ("buttAccent" beside "butt").
          const std::string own = std::string(colour) + "Accent";
          base = art::mix(base, cue.contains(own) ? art::colourAt(cue, own) : accent, a);
          if (emissive) glow = a;
        };
        if (u < sec.bumper) {
          base = art::colourAt(doc, "bumper");
          spec = 0.15;
        } else if (u < sec.butt) {
          section("butt", "buttPattern", sec.bumper, sec.butt);
        } else if (u < sec.wrap) {
          section("wrap", "wrapPattern", sec.butt, sec.wrap);
          spec = 0.12;
        } else if (u < sec.forearm) {
          section("forearm", "forearmPattern", sec.wrap, sec.forearm);
        } else if (u < sec.joint) {
          base = art::colourAt(cue, "joint");
          spec = 0.8;
        } else if (u < sec.shaft) {
          base = art::colourAt(doc, "shaft");
          base = art::shade(base, 0.96 + 0.06 * art::valueNoise(u * w / k / 60.0, s * 3, seed + 1));
          spec = 0.35;
        } else if (u < sec.ferrule) {
          base = art::colourAt(doc, "ferrule");
        } else {
          base = art::colourAt(doc, "tip");
          spec = 0.1;
        }
        // Thin metal rings where the sections meet.
        for (double at : {sec.bumper, sec.butt, sec.wrap}) {
          if (std::abs(u - at) * w < 2.0 * k) {
            base = ring;
            spec = 0.9;
            glow = 0;
          }
        }
        const art::Vec3 n{0, v, std::sqrt(1 - v * v)};
        const double k = 0.32 + 0.78 * std::max(0.0, art::dot(n, light));
        const double sp = spec * std::pow(std::max(0.0, art::dot(n, halfway)), metal ? 24.0 : 50.0);
        Rgba c = art::mix(art::shade(base, k), base, glow * 0.85);
        c = art::lighten(c, sp);
        acc.r += c.r;
        acc.g += c.g;
        acc.b += c.b;
        cover += 1;
      }
    if (cover == 0) return Rgba{0, 0, 0, 0};
    return Rgba{acc.r / cover, acc.g / cover, acc.b / cover, cover / (kS * kS)};
  });
  return img;
}

// White with a soft inner edge: the game tints it with the background colour
// to hide the part of the cue that reaches past the table.
art::Image cueMask() {
  art::Image img(256, 256);
  img.fill([](int x, int) { return Rgba{1, 1, 1, std::clamp((x - 8) / 40.0, 0.0, 1.0)}; });
  return img;
}

void generate(art::Job& job) {
  const auto doc = job.document("data");
  int index = 0;
  for (const auto& cue : doc.at("cues")) {
    job.save(drawCue(doc, cue, 100u + static_cast<uint32_t>(index)), fmt::format("textures/cue_{}.png", index));
    ++index;
  }
  job.save(cueMask(), "textures/cue_mask.png");
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("cue_art", argc, argv, generate); }
