// Composes a 1920x1080 picture of the table scene from the built assets (the
// table, a racked set of balls drawn the way the game draws rolling balls,
// the cue, the aiming aid and some HUD pieces) for reviewing the art.
//
//   art_preview_tool --out <assets> --list <unused.json> --data <table_geometry.json> --write <preview.png>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "artkit/draw.h"
#include "artkit/job.h"
#include "artkit/sphere.h"

namespace {

using art::Rgba;
using art::Vec3;

// Paints one still from back to front, so the order of drawing decides what covers what: backdrop
// and table, ball shadows and aim lines, the balls, then rings, cue and HUD. Table positions are
// in game units and pass through the camera to become pixels, while the HUD is laid out directly
// in pixels. Pictures come from a cache that loads each one on first use, and nearly all are
// painted by one helper that centres, scales and turns them.
constexpr int kW = 1920, kH = 1080;

struct Camera {
  // Orthographic fit of the game's camera for a 16:9 screen.
  double unitsHalfHeight = 7.1666665 / (16.0 / 9.0);
  // Pixels per game unit: the half height is 4.03125 units, so 1080 / 8.0625 gives about 133.95.
  // The same scale serves both axes, which puts x = 7.1667 at the right edge, 960 px from the
  // middle.
  double scale = kH / (2 * unitsHalfHeight);
  double sx(double x) const { return kW / 2.0 + x * scale; }
  // Game y grows upwards and cairo's y grows downwards, hence the minus; y = 0 lands on row 540.
  double sy(double y) const { return kH / 2.0 - y * scale; }
};

class Assets {
 public:
  explicit Assets(std::string root) : root_(std::move(root)) {}
  // The returned reference stays good while later calls add pictures, because std::map never moves
  // its nodes. The drawing code relies on this when it holds the cue, panel or ring across further
  // calls.
  const art::Image& get(const std::string& name) {
    auto it = cache_.find(name);
    if (it == cache_.end()) it = cache_.emplace(name, art::Image::load(root_ + "/textures/" + name + ".png")).first;
    return it->second;
  }

 private:
  std::string root_;
  std::map<std::string, art::Image> cache_;
};

// (cx, cy) is the picture's centre on the target and w, h its final size in pixels; the two axes
// scale separately, so the caller must keep the aspect ratio. A positive angle, in radians, turns
// clockwise on screen.
void place(cairo_t* cr, const art::Image& img, double cx, double cy, double w, double h, double angle = 0, double alpha = 1) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, w / img.width(), h / img.height());
  cairo_set_source_surface(cr, img.surface(), -img.width() / 2.0, -img.height() / 2.0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// Draws a 9-slice picture stretched to w x h, corners kept at their size.
void nineSlice(cairo_t* cr, const art::Image& img, double x, double y, double w, double h, double inset) {
  const double sw = img.width(), sh = img.height();
  // Cut lines in the source (xs, ys) and on the target (xd, yd). Both sides of the source must
  // exceed twice the inset, or a middle cell has no size to divide by. A 620 px wide panel with
  // inset 48 gets a middle column of 524 px.
  const double xs[4] = {0, inset, sw - inset, sw}, ys[4] = {0, inset, sh - inset, sh};
  const double xd[4] = {x, x + inset, x + w - inset, x + w}, yd[4] = {y, y + inset, y + h - inset, y + h};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      cairo_save(cr);
      cairo_rectangle(cr, xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]);
      // The paint below draws the whole picture at this cell's scale, so the clip is what keeps it
      // from spilling over the other eight cells.
      cairo_clip(cr);
      cairo_translate(cr, xd[i], yd[j]);
      cairo_scale(cr, (xd[i + 1] - xd[i]) / (xs[i + 1] - xs[i]), (yd[j + 1] - yd[j]) / (ys[j + 1] - ys[j]));
      cairo_set_source_surface(cr, img.surface(), -xs[i], -ys[j]);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_paint(cr);
      cairo_restore(cr);
    }
}

// A ball the way the renderer draws it: the surface map projected onto a
// disc at some rotation, then the shading overlay on top.
void drawRollingBall(art::Image& target, const art::Image& map, const art::Image& shade, double cx, double cy, double r,
                     double yaw, double pitch) {
  // Two spare pixels leave a transparent margin around the ball, so its soft rim isn't cut off.
  art::Image disc(static_cast<int>(std::ceil(2 * r)) + 2, static_cast<int>(std::ceil(2 * r)) + 2);
  const double c = disc.width() / 2.0;
  const double cyaw = std::cos(yaw), syaw = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  disc.fill([&](int x, int y) {
    const double nx = (x + 0.5 - c) / r, ny = -(y + 0.5 - c) / r, d2 = nx * nx + ny * ny;
    if (d2 >= 1) return Rgba{0, 0, 0, 0};
    // Lifts the pixel onto the front of a unit sphere, z towards the viewer. It is then turned by
    // pitch about x and by yaw about y to find which point of the map shows there.
    Vec3 v{nx, ny, std::sqrt(1 - d2)};
    Vec3 a{v.x, v.y * cp + v.z * sp, -v.y * sp + v.z * cp};
    Vec3 p{a.x * cyaw + a.z * syaw, a.y, -a.x * syaw + a.z * cyaw};
    // Rounding can push p.y slightly past 1, where asin gives NaN, hence the clamp. Longitude runs
    // across the map and latitude down it: with no rotation the disc's centre has lon = lat = 0
    // and reads the middle of the map.
    const double lon = std::atan2(p.x, p.z), lat = std::asin(std::clamp(p.y, -1.0, 1.0));
    Rgba col = map.sample((lon + M_PI) / (2 * M_PI) * map.width(), (M_PI / 2 - lat) / M_PI * map.height());
    // Distance to the rim in pixels serves as coverage, so only the outermost pixel fades: 0.4 px
    // inside the rim gives alpha 0.4.
    col.a = std::clamp((1 - std::sqrt(d2)) * r, 0.0, 1.0);
    return col;
  });
  art::Context cr(target);
  cairo_set_source_surface(cr, disc.surface(), cx - c, cy - c);
  cairo_paint(cr);
  place(cr, shade, cx, cy, 2 * r, 2 * r);
}

void text(cairo_t* cr, const std::string& s, double x, double y, double size, bool bold, const Rgba& c, bool centred = false) {
  cairo_select_font_face(cr, "Inter", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // y is the baseline, not the top. Centring uses the inked width and removes the left bearing, so
  // the visible glyphs are centred on x.
  cairo_move_to(cr, centred ? x - e.width / 2 - e.x_bearing : x, y);
  art::setColour(cr, c);
  cairo_show_text(cr, s.c_str());
}

void generate(art::Job& job) {
  const auto geo = job.document("data");
  Assets assets(job.option("out"));
  const Camera cam;
  art::Image img(kW, kH);
  const double r = geo.at("ballRadius").get<double>();
  const double ballPx = 2 * r * cam.scale;
  {
    art::Context cr(img);
    cairo_rectangle(cr, 0, 0, kW, kH);
    art::fillWith(cr, art::radialGradient(kW / 2.0, kH * 0.55, 100, kW * 0.75, {{0, art::hex("#26306e")}, {1, art::hex("#0b0f2a")}}));
    const auto& pic = geo.at("picture");
    const double cx = geo.at("center").at(0).get<double>(), cy = geo.at("center").at(1).get<double>();
    place(cr, assets.get("table_0"), cam.sx(cx), cam.sy(cy), pic.at("widthUnits").get<double>() * cam.scale,
          pic.at("heightUnits").get<double>() * cam.scale);
  }
  // Rack at the foot spot; cue ball in the kitchen, aimed at the apex.
  struct Ball {
    int n;
    double x, y;
  };
  std::vector<Ball> balls;
  // Ball numbers row by row from the apex, 1 + 2 + 3 + 4 + 5 entries: the 9 leads and the 8 falls
  // in the middle of the third row.
  const int order[15] = {9, 3, 11, 4, 8, 12, 14, 6, 2, 7, 10, 5, 13, 1, 15};
  int k = 0;
  const double apexX = 2.34, apexY = -0.69;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col <= row; ++col)
      balls.push_back({order[k++], apexX + 1.8 * r * row, apexY + r * row - 2 * r * col});
  const double cueX = -2.9, cueY = -0.45;
  balls.push_back({0, cueX, cueY});
  const double dirX = apexX - 2 * r - cueX, dirY = apexY - cueY, len = std::hypot(dirX, dirY);
  const double ux = dirX / len, uy = dirY / len;
  // One ball diameter back from the apex ball along the aim, so the ghost ball just touches it.
  const double ghostX = apexX - 2 * r * ux, ghostY = apexY - 2 * r * uy;
  {
    art::Context cr(img);
    // Every shadow goes down before any ball, so none darkens a neighbour. The offset moves it
    // about 5 px right and 7 px down.
    for (const auto& b : balls)
      place(cr, assets.get("ball_shadow"), cam.sx(b.x + 0.04), cam.sy(b.y - 0.05), ballPx * 1.5, ballPx * 1.5);
    // Aim line to the ghost ball and the object ball's path.
    cairo_move_to(cr, cam.sx(cueX), cam.sy(cueY));
    // Stops 0.95r short of the ghost's centre, which leaves the inside of the ring clear.
    cairo_line_to(cr, cam.sx(ghostX - ux * r * 0.95), cam.sy(ghostY - uy * r * 0.95));
    cairo_set_line_width(cr, 3);
    art::setColour(cr, {1, 1, 1, 0.85});
    cairo_stroke(cr);
    cairo_move_to(cr, cam.sx(apexX), cam.sy(apexY));
    cairo_line_to(cr, cam.sx(apexX + ux * 1.6), cam.sy(apexY + uy * 1.6));
    art::setColour(cr, {1, 1, 1, 0.55});
    cairo_stroke(cr);
  }
  // Each ball gets a different turn so that the maps are seen from several sides; the pitch stays
  // between 0.15 and 0.35 radians.
  double yaw = 0.3;
  for (const auto& b : balls) {
    drawRollingBall(img, assets.get(fmt::format("ball_{}_map", b.n)), assets.get("ball_shade"), cam.sx(b.x), cam.sy(b.y),
                    ballPx / 2, yaw, 0.25 + 0.1 * std::sin(yaw * 3));
    yaw += 0.9;
  }
  {
    art::Context cr(img);
    place(cr, assets.get("ghost_ball_ring"), cam.sx(ghostX), cam.sy(ghostY), ballPx * 1.1, ballPx * 1.1);
    for (const auto& b : balls)
      if (b.n >= 1 && b.n <= 7) place(cr, assets.get("highlight_ring"), cam.sx(b.x), cam.sy(b.y), ballPx * 1.2, ballPx * 1.2, 0, 0.7);
    // The cue lies behind the cue ball, tip towards it, along the aim.
    const art::Image& cue = assets.get("cue_7");
    const double cueLen = 7.2 * cam.scale, cueH = cueLen * cue.height() / cue.width();
    const double gap = r + 0.45;
    // 3.6 is half the cue length of 7.2 and must change with it. The picture's front end then lies
    // 0.45 units, about 60 px, behind the cue ball's surface.
    const double mx = cueX - ux * (gap + 3.6), my = cueY - uy * (gap + 3.6);
    // The angle is negated because atan2 works with y up and cairo turns with y down.
    place(cr, cue, cam.sx(mx), cam.sy(my), cueLen, cueH, -std::atan2(uy, ux));
    place(cr, assets.get("call_pocket_marker"), cam.sx(5.468), cam.sy(2.07), 80, 80);

    // HUD: two player panels with avatars, clock ring and ball groups.
    const art::Image& panel = assets.get("ui_panel");
    nineSlice(cr, panel, 110, 5, 620, 140, 48);
    // Mirrors the left panel: it spans 1190 to 1810, leaving the same 110 px to the screen's edge.
    nineSlice(cr, panel, kW - 730, 5, 620, 140, 48);
    place(cr, assets.get("avatar_0"), 180, 70, 96, 96);
    place(cr, assets.get("gold_frame"), 180, 70, 108, 108);
    {
      // The game tints the clock ring and fills it radially; here two thirds of the time is left.
      const art::Image& ring = assets.get("clock_ring");
      cairo_save(cr);
      cairo_move_to(cr, 180, 70);
      // The wedge starts at twelve o'clock and runs clockwise for 66% of the circle, about 238
      // degrees. It is clipped before the scaling below, so its radius of 70 is in screen pixels,
      // beyond the ring picture's half width of 62.
      cairo_arc(cr, 180, 70, 70, -M_PI / 2, -M_PI / 2 + 2 * M_PI * 0.66);
      cairo_close_path(cr);
      cairo_clip(cr);
      cairo_translate(cr, 180 - 62, 70 - 62);
      cairo_scale(cr, 124.0 / ring.width(), 124.0 / ring.height());
      art::setColour(cr, art::hex("#4be37a"));
      // Uses only the ring's alpha, so the green set above replaces the picture's own colours.
      cairo_mask_surface(cr, ring.surface(), 0, 0);
      cairo_restore(cr);
    }
    place(cr, assets.get("avatar_3"), kW - 180, 70, 96, 96);
    place(cr, assets.get("gold_frame"), kW - 180, 70, 108, 108);
    text(cr, "Player", 250, 58, 26, true, {1, 1, 1, 1});
    text(cr, "Mei", kW - 330, 58, 26, true, {1, 1, 1, 1});
    // Icons sit 44 px apart and are 38 px wide; the first is centred at x = 270 and the seventh at
    // 534.
    for (int i = 1; i <= 7; ++i) place(cr, assets.get(fmt::format("ball_{}_icon", i)), 250 + (i - 1) * 44 + 20, 92, 38, 38);
    for (int i = 9; i <= 15; ++i) place(cr, assets.get(fmt::format("ball_{}_icon", i)), kW - 570 + (i - 9) * 44 + 20, 92, 38, 38);
    place(cr, assets.get("coin"), kW / 2.0 - 70, 46, 44, 44);
    text(cr, "2,000", kW / 2.0 - 40, 56, 26, true, {1, 0.9, 0.5, 1});
    place(cr, assets.get("message_bubble"), 470, 300, 280, 131);
    text(cr, "Your turn", 470, 298, 26, true, {0.1, 0.13, 0.3, 1}, true);
    // Power meter on the left, spin control on the right.
    place(cr, assets.get("power_meter_back"), 70, 590, 84, 560);
    place(cr, assets.get("power_meter_fill"), 70, 590, 32, 470, 0, 0.35);
    place(cr, assets.get("power_meter_cue"), 70, 640, 26, 440);
    place(cr, assets.get("power_meter_indicator"), 70, 300, 56, 56);
    place(cr, assets.get("spin_small"), kW - 70, 300, 88, 88);
    place(cr, assets.get("spin_dot"), kW - 62, 290, 22, 22);
    place(cr, assets.get("icon_settings"), kW - 70, 1020, 64, 64);
    place(cr, assets.get("icon_chat"), 70, 1020, 64, 64);
  }
  img.writePng(job.option("write"));
}

}  // namespace

int main(int argc, char** argv) { return art::runGenerator("art_preview", argc, argv, generate); }
