// Draws the four table pictures (table_0..3.png) and their lobby cards from
// the shared table geometry, so the cushions, pockets and cloth in the
// picture sit exactly where the physics places them.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "artkit/draw.h"
#include "artkit/job.h"
#include "artkit/noise.h"
#include "artkit/sphere.h"
#include "table_art.h"

namespace {

using art::Rgba;
using namespace table_art;

struct Point {
  double x, y;
};

// World units to picture pixels: x grows right, world y grows up, picture y down.
struct Mapping {
  double scale, left, top;
  Point px(double x, double y) const { return {(x - left) * scale, (top - y) * scale}; }
  double len(double units) const { return units * scale; }
};

struct Geometry {
  Mapping map{};
  int width = 0, height = 0;
  double clothMinX = 0, clothMaxX = 0, clothMinY = 0, clothMaxY = 0, cushionDepth = 0, mouthRadius = 0;
  std::vector<Point> pockets;
  std::vector<std::vector<Point>> cushions;
  std::vector<std::string> cushionSides;
  int diamondsLong = 6, diamondsShort = 3;
};

Geometry readGeometry(const nlohmann::json& g) {
  Geometry geo;
  const auto& pic = g.at("picture");
  geo.width = pic.at("widthPx").get<int>();
  geo.height = pic.at("heightPx").get<int>();
  const double wu = pic.at("widthUnits").get<double>(), hu = pic.at("heightUnits").get<double>();
  const double cx = g.at("center").at(0).get<double>(), cy = g.at("center").at(1).get<double>();
  geo.map = {geo.width / wu, cx - wu / 2, cy + hu / 2};
  const auto& c = g.at("cloth");
  geo.clothMinX = c.at("minX").get<double>();
  geo.clothMaxX = c.at("maxX").get<double>();
  geo.clothMinY = c.at("minY").get<double>();
  geo.clothMaxY = c.at("maxY").get<double>();
  geo.cushionDepth = g.at("cushionDepth").get<double>();
  geo.mouthRadius = g.at("pocketMouthRadius").get<double>();
  for (const auto& p : g.at("pockets")) geo.pockets.push_back({p.at("center").at(0).get<double>(), p.at("center").at(1).get<double>()});
  for (const auto& s : g.at("cushions").at("segments")) {
    std::vector<Point> poly;
    for (const auto& pt : s.at("points")) poly.push_back({pt.at(0).get<double>(), pt.at(1).get<double>()});
    geo.cushions.push_back(poly);
    geo.cushionSides.push_back(s.at("side").get<std::string>());
  }
  geo.diamondsLong = g.at("diamonds").at("perLongSide").get<int>();
  geo.diamondsShort = g.at("diamonds").at("perShortSide").get<int>();
  return geo;
}

struct Rect {
  double x0, y0, x1, y1;
};

// The playing bed out to the cushion backs, in pixels.
Rect bedRect(const Geometry& g) {
  const Point a = g.map.px(g.clothMinX - g.cushionDepth, g.clothMaxY + g.cushionDepth);
  const Point b = g.map.px(g.clothMaxX + g.cushionDepth, g.clothMinY - g.cushionDepth);
  return {a.x, a.y, b.x, b.y};
}

void polygonPath(cairo_t* cr, const Geometry& g, const std::vector<Point>& poly) {
  cairo_new_sub_path(cr);
  for (const auto& p : poly) {
    const Point q = g.map.px(p.x, p.y);
    cairo_line_to(cr, q.x, q.y);
  }
  cairo_close_path(cr);
}

// Rails: wood with the grain along each rail, mitred at the corners, and a
// rounded profile lit from the top left.
art::Image railLayer(const Geometry& g, const Rect& bed, double margin, const TableLook& look, const WoodTuning& wood) {
  art::Image img(g.width, g.height);
  const double railH = bed.x0 - margin, railV = bed.y0 - margin;
  const art::Vec3 lightDir = art::normalized({-0.42, -0.58, 0.70});
  const art::Vec3 halfway = art::normalized(lightDir + art::Vec3{0, 0, 1});
  img.fill([&](int ix, int iy) {
    const double x = ix + 0.5, y = iy + 0.5;
    const double dl = bed.x0 - x, dr = x - bed.x1, dt = bed.y0 - y, db = y - bed.y1;
    const double h = std::max(dl, dr) / railH, v = std::max(dt, db) / railV;
    // The bed is covered by cloth; only the frame needs wood.
    if (h < -0.02 && v < -0.02) return Rgba{0, 0, 0, 0};
    double along, across, t;
    art::Vec3 out;
    uint32_t seed = look.seed * 31u;
    if (h > v) {
      along = y;
      across = (dl > dr ? dl : dr);
      t = h;
      out = {dl > dr ? -1.0 : 1.0, 0, 0};
      seed += dl > dr ? 1u : 2u;
    } else {
      along = x;
      across = (dt > db ? dt : db);
      t = v;
      out = {0, dt > db ? -1.0 : 1.0, 0};
      seed += dt > db ? 3u : 4u;
    }
    t = std::clamp(t, 0.0, 1.0);
    Rgba c = woodAt(along, across, look, wood, seed);
    // Cross-section: a gentle dome, steeper towards the outer edge.
    const double slope = -std::cos(M_PI * std::pow(t, 0.85)) * (t > 0.5 ? 1.2 : 0.7);
    const art::Vec3 n = art::normalized(out * slope + art::Vec3{0, 0, 1});
    double k = 0.38 + 0.78 * std::max(0.0, art::dot(n, lightDir));
    // Polished lip near the cloth, groove at the cushion, dark outer edge.
    k += 0.16 * std::exp(-std::pow((t - 0.07) / 0.03, 2));
    k *= 1.0 - 0.6 * std::exp(-t / 0.018);
    k *= 1.0 - 0.5 * std::pow(std::clamp((t - 0.94) / 0.06, 0.0, 1.0), 1.5);
    c = art::shade(c, k);
    // Lacquer: the key light's reflection on the dome.
    const double nh = std::max(0.0, art::dot(n, halfway));
    c = art::lighten(c, 0.28 * std::pow(nh, 40.0) + 0.05 * std::pow(nh, 6.0));
    c.a = 1;
    return c;
  });
  return img;
}

void drawPocketPlates(cairo_t* cr, const Geometry& g, const nlohmann::json& pocket) {
  const Rgba plate = art::colourAt(pocket, "plate"), rim = art::colourAt(pocket, "plateRim");
  const double midX = (g.clothMinX + g.clothMaxX) / 2;
  for (const auto& p : g.pockets) {
    // Corner plates reach round the wider corner throat.
    const bool corner = std::abs(p.x - midX) > 1.0;
    const double r = g.map.len(g.mouthRadius + pocket.at(corner ? "cornerPlateExtra" : "plateExtra").get<double>());
    const Point c = g.map.px(p.x, p.y);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    art::fillWith(cr, art::radialGradient(c.x - r * 0.3, c.y - r * 0.35, r * 0.1, r * 1.2,
                                          {{0, art::lighten(plate, 0.18)}, {0.7, plate}, {1, art::shade(plate, 0.6)}}),
                  true);
    cairo_set_line_width(cr, 2.0);
    cairo_pattern_t* edge = cairo_pattern_create_linear(c.x - r, c.y - r, c.x + r, c.y + r);
    cairo_pattern_add_color_stop_rgba(edge, 0, rim.r, rim.g, rim.b, 0.9);
    cairo_pattern_add_color_stop_rgba(edge, 1, rim.r * 0.4, rim.g * 0.4, rim.b * 0.4, 0.9);
    cairo_set_source(cr, edge);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
  }
}

void drawPocketHoles(cairo_t* cr, const Geometry& g, const nlohmann::json& pocket) {
  const Rgba hole = art::colourAt(pocket, "hole"), edge = art::colourAt(pocket, "holeEdge");
  const double r = g.map.len(g.mouthRadius);
  for (const auto& p : g.pockets) {
    const Point c = g.map.px(p.x, p.y);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    cairo_clip_preserve(cr);
    // The depth of the hole: darkest towards the top left, under the rim's shadow.
    art::fillWith(cr, art::radialGradient(c.x - r * 0.12, c.y - r * 0.12, 0, r,
                                          {{0, hole}, {0.6, hole}, {1, edge}}));
    // The far wall catches the light (bottom right).
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    cairo_arc_negative(cr, c.x - r * 0.1, c.y - r * 0.1, r * 0.86, 2 * M_PI, 0);
    cairo_pattern_t* wall = cairo_pattern_create_linear(c.x - r, c.y - r, c.x + r, c.y + r);
    cairo_pattern_add_color_stop_rgba(wall, 0.0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(wall, 0.55, edge.r, edge.g, edge.b, 0.0);
    cairo_pattern_add_color_stop_rgba(wall, 1.0, edge.r * 2.4, edge.g * 2.4, edge.b * 2.4, 0.9);
    art::useSource(cr, wall);
    cairo_fill(cr);
    // Inner shadow from the lip all round.
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    art::fillWith(cr, art::radialGradient(c.x + r * 0.08, c.y + r * 0.08, r * 0.55, r * 1.02,
                                          {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 0.75}}}));
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1.6);
    art::setColour(cr, {0, 0, 0, 0.55});
    cairo_stroke(cr);
  }
}

// Which way a cushion's slope faces decides how much key light it gets.
double cushionLight(const std::string& side) {
  if (side.rfind("top", 0) == 0) return 1.0;
  if (side.rfind("bottom", 0) == 0) return 1.12;
  if (side == "left") return 1.02;
  return 1.09;
}

void drawCushions(art::Image& img, const Geometry& g, const Rect& bed, const art::Image& felt, const TableLook& look) {
  // Soft shadow of the cushion noses onto the bed, cast down and to the right.
  {
    art::Image shadow(g.width, g.height);
    {
      art::Context cr(shadow);
      cairo_translate(cr, 3.5, 5.0);
      for (const auto& poly : g.cushions) polygonPath(cr, g, poly);
      art::setColour(cr, {0, 0, 0, 0.7});
      cairo_fill(cr);
    }
    shadow.blur(5.0);
    art::Context cr(img);
    cairo_rectangle(cr, bed.x0, bed.y0, bed.x1 - bed.x0, bed.y1 - bed.y0);
    cairo_clip(cr);
    cairo_set_source_surface(cr, shadow.surface(), 0, 0);
    cairo_paint(cr);
  }
  art::Context cr(img);
  for (size_t i = 0; i < g.cushions.size(); ++i) {
    const auto& poly = g.cushions[i];
    cairo_save(cr);
    cairo_new_path(cr);
    polygonPath(cr, g, poly);
    cairo_clip(cr);
    cairo_set_source_surface(cr, felt.surface(), 0, 0);
    cairo_paint(cr);
    const double k = cushionLight(g.cushionSides[i]);
    art::setColour(cr, k > 1 ? Rgba{1, 1, 1, (k - 1) * 1.2} : Rgba{0, 0, 0, (1 - k) * 1.6});
    cairo_paint(cr);
    // Across the depth: the rubber rounds over at the nose.
    const Point n0 = g.map.px(poly[0].x, poly[0].y), n1 = g.map.px(poly[1].x, poly[1].y);
    const Point b0 = g.map.px(poly[3].x, poly[3].y);
    // Straight across the cushion, whatever the jaw angles.
    const double lx = n1.x - n0.x, ly = n1.y - n0.y, ll = std::hypot(lx, ly);
    const double px = -ly / ll, py = lx / ll;
    const double depth = (b0.x - n0.x) * px + (b0.y - n0.y) * py;
    cairo_pattern_t* across = cairo_pattern_create_linear(n0.x + px * depth, n0.y + py * depth, n0.x, n0.y);
    cairo_pattern_add_color_stop_rgba(across, 0.0, 0, 0, 0, 0.30);
    cairo_pattern_add_color_stop_rgba(across, 0.25, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(across, 0.70, 1, 1, 1, 0.07);
    cairo_pattern_add_color_stop_rgba(across, 0.90, 1, 1, 1, 0.13);
    cairo_pattern_add_color_stop_rgba(across, 1.0, 0, 0, 0, 0.10);
    cairo_set_source(cr, across);
    cairo_paint(cr);
    cairo_pattern_destroy(across);
    cairo_restore(cr);
    // Jaw faces and the nose line.
    cairo_new_path(cr);
    polygonPath(cr, g, poly);
    cairo_set_line_width(cr, 1.0);
    art::setColour(cr, art::withAlpha(art::shade(look.clothShadow, 0.6), 0.55));
    cairo_stroke(cr);
    cairo_move_to(cr, n0.x, n0.y);
    cairo_line_to(cr, n1.x, n1.y);
    cairo_set_line_width(cr, 1.2);
    art::setColour(cr, {1, 1, 1, 0.16});
    cairo_stroke(cr);
  }
}

void diamondPath(cairo_t* cr, double x, double y, double len, double wid, bool alongX) {
  const double a = (alongX ? len : wid) / 2, b = (alongX ? wid : len) / 2;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x - a, y);
  cairo_line_to(cr, x, y - b);
  cairo_line_to(cr, x + a, y);
  cairo_line_to(cr, x, y + b);
  cairo_close_path(cr);
}

void drawDiamonds(art::Image& img, const Geometry& g, const nlohmann::json& d) {
  const double len = d.at("lengthPx").get<double>(), wid = d.at("widthPx").get<double>();
  const double from = d.at("fromBackLine").get<double>() + g.cushionDepth;
  const Rgba colour = art::colourAt(d, "colour"), shadeC = art::colourAt(d, "shade");
  struct Spot {
    Point p;
    bool alongX;
  };
  std::vector<Spot> spots;
  const Point tl = g.pockets.at(0), tr = g.pockets.at(2), bl = g.pockets.at(3);
  const double long8 = (tr.x - tl.x) / 8.0, short4 = (tl.y - bl.y) / 4.0;
  for (int i = 1; i <= 7; ++i) {
    // The side pocket sits where the middle diamond would.
    if (i == 4 && g.diamondsLong < 7) continue;
    const double x = tl.x + long8 * i;
    spots.push_back({g.map.px(x, g.clothMaxY + from), true});
    spots.push_back({g.map.px(x, g.clothMinY - from), true});
  }
  for (int j = 1; j <= g.diamondsShort; ++j) {
    const double y = bl.y + short4 * j * 4.0 / (g.diamondsShort + 1);
    spots.push_back({g.map.px(g.clothMinX - from, y), false});
    spots.push_back({g.map.px(g.clothMaxX + from, y), false});
  }
  art::dropShadow(
      img, [&](cairo_t* cr) { for (const auto& s : spots) diamondPath(cr, s.p.x, s.p.y, len + 1, wid + 1, s.alongX); },
      {0, 0, 0, 0.7}, 1.6, 1.0, 1.5);
  art::Context cr(img);
  for (const auto& s : spots) {
    cairo_new_path(cr);
    diamondPath(cr, s.p.x, s.p.y, len, wid, s.alongX);
    cairo_pattern_t* pearl = cairo_pattern_create_linear(s.p.x - len / 2, s.p.y - wid / 2, s.p.x + len / 2, s.p.y + wid / 2);
    cairo_pattern_add_color_stop_rgba(pearl, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(pearl, 0.35, colour.r, colour.g, colour.b, 1);
    cairo_pattern_add_color_stop_rgba(pearl, 0.7, 0.86, 0.90, 0.93, 1);
    cairo_pattern_add_color_stop_rgba(pearl, 1, shadeC.r, shadeC.g, shadeC.b, 1);
    cairo_set_source(cr, pearl);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pearl);
    cairo_set_line_width(cr, 0.8);
    art::setColour(cr, {0.15, 0.1, 0.05, 0.6});
    cairo_stroke(cr);
  }
}

void drawSpots(cairo_t* cr, const Geometry& g) {
  // Head, centre and foot spots on the long centre line.
  for (double x : {-2.9, 0.0, 2.34}) {
    const Point p = g.map.px(x, -0.69);
    cairo_new_path(cr);
    cairo_arc(cr, p.x, p.y, 3.2, 0, 2 * M_PI);
    art::setColour(cr, {1, 1, 1, 0.28});
    cairo_fill(cr);
  }
}

// The ball return: a slot cut through the right rail just behind the cushion,
// between the two corner plates. The table is drawn over the return rail, so
// the potted balls in their trough show through it, half under the cushion.
void cutReturnSlot(art::Image& img, const Geometry& g, const nlohmann::json& doc) {
  const auto& slot = doc.at("returnSlot");
  const double reach = g.mouthRadius + doc.at("pocket").at("cornerPlateExtra").get<double>();
  const double x0 = g.clothMaxX + g.cushionDepth, x1 = x0 + slot.at("width").get<double>();
  const Point topRight = g.pockets.at(2), bottomRight = g.pockets.at(5);
  const Point a = g.map.px(x0, topRight.y - reach), b = g.map.px(x1, bottomRight.y + reach);
  const double x = std::min(a.x, b.x), y = std::min(a.y, b.y), w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
  art::Context cr(img);
  art::roundedRect(cr, x, y, w, h, w / 2);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill_preserve(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_line_width(cr, 3.0);
  art::setColour(cr, art::withAlpha(art::colourAt(slot, "rim"), 0.85));
  cairo_stroke(cr);
  // the lit far edge of the cut
  art::roundedRect(cr, x - 2, y - 2, w + 4, h + 4, w / 2 + 2);
  cairo_set_line_width(cr, 1.0);
  art::setColour(cr, art::withAlpha(art::colourAt(slot, "highlight"), 0.18));
  cairo_stroke(cr);
}

art::Image drawTable(const Geometry& g, const nlohmann::json& doc, const TableLook& look) {
  const auto& frame = doc.at("frame");
  const double margin = frame.at("marginPx").get<double>(), corner = frame.at("cornerRadiusPx").get<double>();
  const Rect bed = bedRect(g);
  art::Image img(g.width, g.height);
  auto framePath = [&](cairo_t* cr) { art::roundedRect(cr, margin, margin, g.width - 2 * margin, g.height - 2 * margin, corner); };
  art::dropShadow(img, framePath, {0, 0, 0, 0.75}, frame.at("shadowSigmaPx").get<double>(), 0, 4);

  const art::Image rails = railLayer(g, bed, margin, look, woodFrom(doc));
  const Point mid = g.map.px((g.clothMinX + g.clothMaxX) / 2, (g.clothMinY + g.clothMaxY) / 2);
  auto inBed = [&](int x, int y) { return x >= bed.x0 - 2 && x <= bed.x1 + 2 && y >= bed.y0 - 2 && y <= bed.y1 + 2; };
  const art::Image felt = feltTexture(g.width, g.height, inBed, look, feltFrom(doc), mid.x, mid.y - 20,
                                      (bed.x1 - bed.x0) * 0.62, (bed.y1 - bed.y0) * 0.62);
  {
    art::Context cr(img);
    framePath(cr);
    cairo_clip(cr);
    cairo_set_source_surface(cr, rails.surface(), 0, 0);
    cairo_paint(cr);
    // Mitre joints at the four corners.
    const std::array<Point, 4> inner = {Point{bed.x0, bed.y0}, {bed.x1, bed.y0}, {bed.x1, bed.y1}, {bed.x0, bed.y1}};
    const std::array<Point, 4> outer = {Point{margin, margin}, {g.width - margin, margin},
                                        {g.width - margin, g.height - margin}, {margin, g.height - margin}};
    for (int i = 0; i < 4; ++i) {
      cairo_move_to(cr, inner[i].x, inner[i].y);
      cairo_line_to(cr, outer[i].x, outer[i].y);
    }
    cairo_set_line_width(cr, 1.0);
    art::setColour(cr, {0, 0, 0, 0.35});
    cairo_stroke(cr);
    drawPocketPlates(cr, g, doc.at("pocket"));
    cairo_reset_clip(cr);
    cairo_rectangle(cr, bed.x0, bed.y0, bed.x1 - bed.x0, bed.y1 - bed.y0);
    cairo_set_source_surface(cr, felt.surface(), 0, 0);
    cairo_fill(cr);
    drawSpots(cr, g);
  }
  drawCushions(img, g, bed, felt, look);
  {
    art::Context cr(img);
    // Where the cushion meets the rail.
    cairo_rectangle(cr, bed.x0, bed.y0, bed.x1 - bed.x0, bed.y1 - bed.y0);
    cairo_set_line_width(cr, 2.0);
    art::setColour(cr, {0, 0, 0, 0.55});
    cairo_stroke(cr);
    // The bed falls away into each pocket: shade the cloth and jaws around the holes.
    cairo_save(cr);
    cairo_rectangle(cr, bed.x0, bed.y0, bed.x1 - bed.x0, bed.y1 - bed.y0);
    cairo_clip(cr);
    for (const auto& p : g.pockets) {
      const Point c = g.map.px(p.x, p.y);
      const double r0 = g.map.len(g.mouthRadius), r1 = g.map.len(g.mouthRadius + 0.2);
      cairo_arc(cr, c.x, c.y, r1, 0, 2 * M_PI);
      art::fillWith(cr, art::radialGradient(c.x, c.y, r0 * 0.95, r1, {{0, {0, 0, 0, 0.55}}, {0.5, {0, 0, 0, 0.18}}, {1, {0, 0, 0, 0}}}));
    }
    cairo_restore(cr);
    drawPocketHoles(cr, g, doc.at("pocket"));
    // Outer edge of the frame: a dark line and a faint highlight inside it.
    framePath(cr);
    cairo_set_line_width(cr, 2.0);
    art::setColour(cr, {0, 0, 0, 0.6});
    cairo_stroke(cr);
    art::roundedRect(cr, margin + 2, margin + 2, g.width - 2 * margin - 4, g.height - 2 * margin - 4, corner - 2);
    cairo_set_line_width(cr, 1.0);
    art::setColour(cr, {1, 1, 1, 0.10});
    cairo_stroke(cr);
  }
  drawDiamonds(img, g, doc.at("diamond"));
  return img;
}

// Lobby card of a stake table: the table picture on a rounded panel.
art::Image drawCard(const art::Image& table, const nlohmann::json& card) {
  const int w = card.at("widthPx").get<int>(), h = card.at("heightPx").get<int>();
  art::Image img(w, h);
  const double m = 6, r = 22;
  auto shape = [&](cairo_t* cr) { art::roundedRect(cr, m, m, w - 2 * m, h - 2 * m, r); };
  art::dropShadow(img, shape, {0, 0, 0, 0.6}, 3.5, 0, 2);
  art::Context cr(img);
  shape(cr);
  art::fillWith(cr, art::verticalGradient(m, h - m, {{0, art::colourAt(card, "top")}, {1, art::colourAt(card, "bottom")}}), true);
  cairo_set_line_width(cr, 2);
  art::setColour(cr, art::withAlpha(art::colourAt(card, "border"), 0.8));
  cairo_stroke(cr);
  const double scale = (w - 2 * m - 24) / static_cast<double>(table.width());
  cairo_save(cr);
  cairo_translate(cr, m + 12, (h - table.height() * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, table.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_restore(cr);
  // Glass sheen across the top half.
  shape(cr);
  art::fillWith(cr, art::verticalGradient(m, h / 2.0, {{0, {1, 1, 1, 0.14}}, {1, {1, 1, 1, 0}}}));
  return img;
}

void generate(art::Job& job) {
  const auto doc = job.document("data");
  const Geometry geo = readGeometry(job.document("geometry"));
  // One table per run (--table N) so the build draws the four in parallel.
  const int index = std::stoi(job.option("table"));
  const TableLook look = lookFrom(doc.at("tables").at(index));
  art::Image table = drawTable(geo, doc, look);
  // the lobby card shows the table whole; only the game's table has the ball-return slot
  job.save(drawCard(table, doc.at("card")), fmt::format("textures/table_card_{}.png", index));
  cutReturnSlot(table, geo, doc);
  job.save(table, fmt::format("textures/table_{}.png", index));
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("table_art", argc, argv, generate); }
