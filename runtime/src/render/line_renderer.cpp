/*
 * Draws a line through a list of points, in world or object space. draw projects them to the
 * screen, then either gives the Painter single segments, for a uniform line on the software
 * renderer, or builds one strip with two vertices per point and a soft-edged texture. In the
 * strip, width and colour follow the distance along the screen line, not the point's index.
 */
#include "runtime/render/line_renderer.h"

#include <cmath>

#include "render/painter.h"
#include "runtime/transform.h"

namespace rt {

void LineRenderer::setPosition(int index, Vec3 p) {
  if (index >= 0 && index < positionCount()) positions[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions[static_cast<std::size_t>(index)] : Vec3{};
}

// The mean world z of the points; a line without points uses the object's z, which also avoids
// dividing by zero.
float LineRenderer::sortDepth() const {
  if (positions.empty()) return transform().position().z;
  float z = 0;
  for (const Vec3& p : positions) z += useWorldSpace ? p.z : transform().transformPoint(p).z;
  return z / static_cast<float>(positions.size());
}

void LineRenderer::draw(render::Painter& painter) {
  const std::size_t n = positions.size();
  if (n < 2) return;
  const render::View& v = painter.view();
  const Transform& t = transform();
  // local-space widths follow the object's scale, as the points do
  const float widthScale = useWorldSpace ? 1.0f : std::fabs(t.lossyScale().x);

  std::vector<Vec2> pts;
  pts.reserve(n + 1);
  for (const Vec3& p : positions) pts.push_back(v.toScreen(useWorldSpace ? p : t.transformPoint(p)));
  if (loop) pts.push_back(pts.front());
  const std::size_t m = pts.size();

  // one colour and width: smooth turned strips (the software renderer's
  // triangles would leave stairs along the edges)
  if (painter.device().software() && startColor == endColor && startWidth == endWidth) {
    Color c{startColor.r * color_.r, startColor.g * color_.g, startColor.b * color_.b, startColor.a * color_.a};
    const float w = startWidth * widthScale * v.pixelsPerUnit;
    for (std::size_t i = 0; i + 1 < m; ++i) painter.drawLineSegment(pts[i], pts[i + 1], w, c);
    return;
  }
  std::vector<float> along(m, 0.0f);
  for (std::size_t i = 1; i < m; ++i) along[i] = along[i - 1] + Vec2::distance(pts[i - 1], pts[i]);
  const float total = along.back();
  // Points that all share one spot have no direction, and total is a divisor below.
  if (total < 0.01f) return;

  auto segDir = [&](std::size_t i) {  // direction of segment i -> i+1, skipping zero-length ones
    Vec2 d = pts[i + 1] - pts[i];
    return d.normalized();
  };
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  verts.reserve(m * 2);
  idx.reserve((m - 1) * 6);
  for (std::size_t i = 0; i < m; ++i) {
    float f = along[i] / total;
    // the line's own width plus a pixel each side for the soft edge
    float w = (mathf::lerpUnclamped(startWidth, endWidth, f) * widthScale * v.pixelsPerUnit) * 0.5f + 1.0f;
    Color c = Color::lerp(startColor, endColor, f);
    c = {c.r * color_.r, c.g * color_.g, c.b * color_.b, c.a * color_.a};
    Vec2 dPrev, dNext;
    bool hasPrev = i > 0, hasNext = i + 1 < m;
    // The first and last points of a loop coincide, so each borrows the segment on the other side
    // of the seam and both ends get the same join direction.
    if (loop && !hasPrev) {
      dPrev = segDir(m - 2);
      hasPrev = true;
    }
    if (loop && !hasNext) {
      dNext = segDir(0);
      hasNext = true;
    }
    if (i > 0) dPrev = segDir(i - 1);
    if (i + 1 < m) dNext = segDir(i);
    Vec2 dir = hasPrev && hasNext ? (dPrev + dNext).normalized() : hasPrev ? dPrev : dNext;
    // A line that doubles back on itself has two directions that cancel out, so one of them is
    // used alone.
    if (dir.sqrMagnitude() < 1e-6f) dir = hasNext ? dNext : dPrev;
    Vec2 normal{-dir.y, dir.x};
    // mitre: widen the join so the two segments keep their width, up to twice
    float miter = 1.0f;
    if (hasPrev && hasNext) {
      Vec2 segNormal{-dNext.y, dNext.x};
      // This is the cosine of half the turn: a right angle gives 0.707 and a factor of 1.41. From
      // 120 degrees on the factor stays at 2, which keeps sharp corners from growing spikes.
      float cosHalf = std::fabs(Vec2::dot(normal, segNormal));
      miter = cosHalf > 0.5f ? 1.0f / cosHalf : 2.0f;
    }
    Vec2 off = normal * (w * miter);
    SDL_Color sc = render::toSdl(c);
    verts.push_back({{pts[i].x + off.x, pts[i].y + off.y}, sc, {0.0f, 0.5f}});
    verts.push_back({{pts[i].x - off.x, pts[i].y - off.y}, sc, {1.0f, 0.5f}});
    if (i + 1 < m) {
      int b = static_cast<int>(i * 2);
      // Point i owns vertices 2i and 2i + 1; b + 2 and b + 3 are added on the next pass.
      idx.insert(idx.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
    }
  }
  painter.drawGeometry(painter.featherTexture(), verts, idx);
}

}  // namespace rt
