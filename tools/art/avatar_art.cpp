// Player pictures: friendly flat portraits drawn from a few parts (hair
// style, skin, shirt, extras) listed in avatars.json, and two neutral
// silhouettes for players without a picture.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "artkit/draw.h"
#include "artkit/job.h"

namespace {

using art::Rgba;
using nlohmann::json;

struct Look {
  std::string style;
  bool female = false, silhouette = false;
  Rgba skin, hair, shirt, background;
  std::vector<std::string> extras;
  bool has(const char* e) const { return std::find(extras.begin(), extras.end(), e) != extras.end(); }
};

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

void fill(cairo_t* cr, const Rgba& c) {
  art::setColour(cr, c);
  cairo_fill(cr);
}

// Coordinates are in a 256 box; the head is centred at (128, 118).
constexpr double kHx = 128, kHy = 118, kHrx = 56, kHry = 66;

void hairBack(cairo_t* cr, const Look& l) {
  if (l.style == "long") {
    art::roundedRect(cr, kHx - 74, kHy - 60, 148, 170, 60);
    fill(cr, l.hair);
  } else if (l.style == "bob") {
    art::roundedRect(cr, kHx - 72, kHy - 62, 144, 126, 56);
    fill(cr, l.hair);
  } else if (l.style == "ponytail") {
    ellipse(cr, kHx + 60, kHy + 10, 22, 50);
    fill(cr, l.hair);
  } else if (l.style == "bun") {
    ellipse(cr, kHx, kHy - 78, 30, 26);
    fill(cr, l.hair);
  }
}

void hairFront(cairo_t* cr, const Look& l) {
  const Rgba h = l.hair;
  if (l.style == "bald") return;
  cairo_save(cr);
  if (l.style == "curly") {
    for (int i = 0; i < 11; ++i) {
      const double a = M_PI * (1.05 + i * 0.09);
      ellipse(cr, kHx + std::cos(a) * 54, kHy - 18 + std::sin(a) * 58, 20, 20);
    }
    ellipse(cr, kHx, kHy - 48, 50, 26);
    fill(cr, h);
  } else if (l.style == "spiky") {
    cairo_move_to(cr, kHx - 60, kHy - 8);
    const double tips[][2] = {{-62, -50}, {-50, -70}, {-38, -66}, {-28, -86}, {-14, -74}, {-2, -92}, {10, -76}, {24, -88}, {34, -72}, {48, -78}, {54, -62}, {64, -50}};
    for (const auto& t : tips) cairo_line_to(cr, kHx + t[0], kHy + t[1]);
    cairo_line_to(cr, kHx + 60, kHy - 8);
    cairo_curve_to(cr, kHx + 40, kHy - 40, kHx - 40, kHy - 40, kHx - 60, kHy - 8);
    fill(cr, h);
  } else {
    // A cap of hair over the crown; the parting and fringe depend on the style.
    cairo_move_to(cr, kHx - kHrx - 4, kHy - 2);
    cairo_curve_to(cr, kHx - kHrx - 8, kHy - 90, kHx + kHrx + 8, kHy - 90, kHx + kHrx + 4, kHy - 2);
    if (l.style == "side") {
      cairo_curve_to(cr, kHx + 40, kHy - 40, kHx - 10, kHy - 34, kHx - 26, kHy - 52);
      cairo_curve_to(cr, kHx - 38, kHy - 30, kHx - 50, kHy - 24, kHx - kHrx - 4, kHy - 2);
    } else if (l.style == "long" || l.style == "bob" || l.style == "ponytail" || l.style == "bun") {
      cairo_curve_to(cr, kHx + 30, kHy - 44, kHx - 30, kHy - 50, kHx - kHrx - 4, kHy - 2);
    } else {
      cairo_curve_to(cr, kHx + 30, kHy - 52, kHx - 30, kHy - 52, kHx - kHrx - 4, kHy - 2);
    }
    cairo_close_path(cr);
    fill(cr, h);
  }
  cairo_restore(cr);
}

void face(cairo_t* cr, const Look& l) {
  const Rgba ink{0.16, 0.11, 0.10, 1};
  // Eyes with a catch-light.
  for (double dx : {-21.0, 21.0}) {
    ellipse(cr, kHx + dx, kHy + 4, 6.5, 8);
    fill(cr, ink);
    ellipse(cr, kHx + dx + 2, kHy + 1, 2.2, 2.2);
    fill(cr, {1, 1, 1, 0.9});
    // Brows.
    cairo_move_to(cr, kHx + dx - 10, kHy - 14 + (dx < 0 ? 1 : 0));
    cairo_curve_to(cr, kHx + dx - 4, kHy - 19, kHx + dx + 4, kHy - 19, kHx + dx + 10, kHy - 14);
    cairo_set_line_width(cr, l.female ? 3 : 4.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    art::setColour(cr, art::shade(l.hair, 0.8));
    cairo_stroke(cr);
    if (l.female) {
      cairo_move_to(cr, kHx + dx + (dx < 0 ? -7 : 7), kHy - 1);
      cairo_line_to(cr, kHx + dx + (dx < 0 ? -10 : 10), kHy - 4);
      cairo_set_line_width(cr, 2);
      art::setColour(cr, ink);
      cairo_stroke(cr);
    }
  }
  // Cheeks.
  for (double dx : {-32.0, 32.0}) {
    ellipse(cr, kHx + dx, kHy + 26, 10, 6);
    fill(cr, {1, 0.4, 0.4, 0.22});
  }
  // Nose and smile.
  cairo_move_to(cr, kHx - 3, kHy + 20);
  cairo_curve_to(cr, kHx - 1, kHy + 24, kHx + 3, kHy + 24, kHx + 5, kHy + 20);
  cairo_set_line_width(cr, 3);
  art::setColour(cr, art::shade(l.skin, 0.72));
  cairo_stroke(cr);
  cairo_move_to(cr, kHx - 18, kHy + 34);
  cairo_curve_to(cr, kHx - 8, kHy + 48, kHx + 8, kHy + 48, kHx + 18, kHy + 34);
  cairo_close_path(cr);
  fill(cr, {0.55, 0.13, 0.16, 1});
  cairo_move_to(cr, kHx - 14, kHy + 36);
  cairo_curve_to(cr, kHx - 6, kHy + 40, kHx + 6, kHy + 40, kHx + 14, kHy + 36);
  cairo_line_to(cr, kHx + 15, kHy + 35);
  cairo_curve_to(cr, kHx + 6, kHy + 37, kHx - 6, kHy + 37, kHx - 15, kHy + 35);
  fill(cr, {1, 1, 1, 0.95});
  if (l.female) {
    // Lip colour.
    cairo_move_to(cr, kHx - 18, kHy + 34);
    cairo_curve_to(cr, kHx - 8, kHy + 48, kHx + 8, kHy + 48, kHx + 18, kHy + 34);
    cairo_set_line_width(cr, 2.5);
    art::setColour(cr, {0.8, 0.25, 0.35, 1});
    cairo_stroke(cr);
  }
}

void extras(cairo_t* cr, const Look& l) {
  if (l.has("beard")) {
    cairo_move_to(cr, kHx - kHrx + 2, kHy + 6);
    cairo_curve_to(cr, kHx - kHrx + 4, kHy + 80, kHx + kHrx - 4, kHy + 80, kHx + kHrx - 2, kHy + 6);
    cairo_curve_to(cr, kHx + 40, kHy + 30, kHx + 24, kHy + 30, kHx + 20, kHy + 30);
    cairo_curve_to(cr, kHx + 10, kHy + 52, kHx - 10, kHy + 52, kHx - 20, kHy + 30);
    cairo_curve_to(cr, kHx - 24, kHy + 30, kHx - 40, kHy + 30, kHx - kHrx + 2, kHy + 6);
    fill(cr, art::withAlpha(l.hair, 0.95));
  }
  if (l.has("moustache") || l.has("beard")) {
    cairo_move_to(cr, kHx - 22, kHy + 33);
    cairo_curve_to(cr, kHx - 12, kHy + 22, kHx - 2, kHy + 26, kHx, kHy + 28);
    cairo_curve_to(cr, kHx + 2, kHy + 26, kHx + 12, kHy + 22, kHx + 22, kHy + 33);
    cairo_curve_to(cr, kHx + 10, kHy + 30, kHx, kHy + 32, kHx - 22, kHy + 33);
    fill(cr, art::shade(l.hair, 0.9));
  }
  if (l.has("glasses")) {
    for (double dx : {-21.0, 21.0}) art::roundedRect(cr, kHx + dx - 15, kHy - 8, 30, 24, 9);
    cairo_move_to(cr, kHx - 6, kHy + 0);
    cairo_line_to(cr, kHx + 6, kHy + 0);
    cairo_set_line_width(cr, 3.5);
    art::setColour(cr, {0.1, 0.1, 0.12, 1});
    cairo_stroke(cr);
  }
  if (l.has("earrings")) {
    for (double dx : {-kHrx - 2, kHrx + 2}) {
      ellipse(cr, kHx + dx, kHy + 30, 4.5, 4.5);
      fill(cr, {1, 0.85, 0.3, 1});
    }
  }
}

art::Image portrait(const Look& l, int size) {
  art::Image img(size, size);
  art::Context cr(img);
  cairo_scale(cr, size / 256.0, size / 256.0);
  art::roundedRect(cr, 4, 4, 248, 248, 44);
  cairo_clip_preserve(cr);
  art::fillWith(cr, art::radialGradient(128, 90, 10, 200, {{0, art::lighten(l.background, 0.3)}, {1, l.background}}));
  const Rgba skin = l.silhouette ? Rgba{0.93, 0.94, 0.97, 1} : l.skin;
  const Rgba hair = l.silhouette ? Rgba{0.93, 0.94, 0.97, 1} : l.hair;
  Look look = l;
  look.skin = skin;
  look.hair = hair;
  hairBack(cr, look);
  // Shoulders and shirt.
  const Rgba shirt = l.silhouette ? Rgba{0.93, 0.94, 0.97, 1} : l.shirt;
  ellipse(cr, 128, 266, 100, 72);
  fill(cr, shirt);
  if (!l.silhouette) {
    cairo_move_to(cr, 108, 196);
    cairo_line_to(cr, 128, 222);
    cairo_line_to(cr, 148, 196);
    fill(cr, art::shade(shirt, 0.75));
  }
  art::roundedRect(cr, 110, 160, 36, 44, 14);
  fill(cr, l.silhouette ? skin : art::shade(skin, 0.88));
  // Ears and head.
  for (double dx : {-kHrx, kHrx}) {
    ellipse(cr, kHx + dx, kHy + 8, 10, 14);
    fill(cr, art::shade(skin, l.silhouette ? 1.0 : 0.94));
  }
  ellipse(cr, kHx, kHy, kHrx, kHry);
  fill(cr, skin);
  if (!l.silhouette) {
    // One soft shade on the side away from the light.
    cairo_save(cr);
    ellipse(cr, kHx, kHy, kHrx, kHry);
    cairo_clip(cr);
    cairo_rectangle(cr, kHx, kHy - kHry, kHrx, 2 * kHry);
    cairo_pattern_t* side = cairo_pattern_create_linear(kHx + 20, 0, kHx + kHrx, 0);
    cairo_pattern_add_color_stop_rgba(side, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(side, 1, 0, 0, 0, 0.12);
    art::fillWith(cr, side);
    cairo_restore(cr);
  }
  hairFront(cr, look);
  if (!l.silhouette) {
    face(cr, look);
    extras(cr, look);
  }
  cairo_reset_clip(cr);
  art::roundedRect(cr, 4, 4, 248, 248, 44);
  cairo_set_line_width(cr, 4);
  art::setColour(cr, {1, 1, 1, 0.7});
  cairo_stroke(cr);
  return img;
}

void generate(art::Job& job) {
  const auto doc = job.document("data");
  const int size = doc.at("size").get<int>();
  for (const auto& a : doc.at("avatars")) {
    Look l;
    l.style = a.at("hairStyle").get<std::string>();
    l.female = a.at("sex").get<std::string>() == "female";
    l.silhouette = a.value("silhouette", false);
    l.background = art::colourAt(a, "background");
    if (!l.silhouette) {
      l.skin = art::colourAt(a, "skin");
      l.hair = art::colourAt(a, "hair");
      l.shirt = art::colourAt(a, "shirt");
      for (const auto& e : a.at("extras")) l.extras.push_back(e.get<std::string>());
    }
    job.save(portrait(l, size), "textures/" + a.at("file").get<std::string>() + ".png");
  }
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("avatar_art", argc, argv, generate); }
