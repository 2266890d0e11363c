#include "runtime/ui/rect_transform.h"

#include <cmath>

#include "runtime/game_object.h"
#include "runtime/render/screen.h"
#include "runtime/ui/canvas.h"

namespace rt {

Vec2 Affine2::inverse(Vec2 p) const {
  float det = axisX.x * axisY.y - axisY.x * axisX.y;
  if (std::fabs(det) < 1e-12f) return {};
  Vec2 d = p - origin;
  return {(d.x * axisY.y - axisY.x * d.y) / det, (axisX.x * d.y - d.x * axisX.y) / det};
}

void RectTransform::refreshLinks() const {
  const GameObject& self = gameObject();
  const Transform* parent = self.transform().parent();
  std::size_t own = self.components().size();
  std::size_t theirs = parent ? parent->gameObject().components().size() : 0;
  if (parent == linkedParent_ && own == linkedOwnCount_ && theirs == linkedParentCount_) return;
  linkedParent_ = parent;
  linkedOwnCount_ = own;
  linkedParentCount_ = theirs;
  parentRect_ = parent ? parent->gameObject().getComponent<RectTransform>() : nullptr;
  // a root canvas lays out its own rectangle from the screen
  const Canvas* c = parentRect_ ? nullptr : self.getComponent<Canvas>();
  rootCanvas_ = c;
}


void RectTransform::awake() {
  // an element that wakes outside any canvas is placed by its transform; if it
  // joins a canvas later, its transform's place there becomes its placement
  if (!parentRect() && !rootCanvasHere()) adoptTransform_ = true;
  sync();
}

RectTransform* RectTransform::parentRect() const {
  refreshLinks();
  return parentRect_;
}

const Canvas* RectTransform::rootCanvasHere() const {
  refreshLinks();
  return rootCanvas_;
}

Canvas* RectTransform::canvas() const {
  for (GameObject* o = &gameObject(); o; o = o->parentObject()) {
    if (Canvas* c = o->getComponent<Canvas>()) return c;
    if (!o->getComponent<RectTransform>()) return nullptr;
  }
  return nullptr;
}

Vec2 RectTransform::parentSize() const {
  if (RectTransform* p = parentRect()) return p->size();
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Vec2 RectTransform::parentPivot() const {
  if (RectTransform* p = parentRect()) return p->pivot;
  // an element outside any canvas is placed from the screen's bottom-left corner
  return {0, 0};
}

Vec2 RectTransform::size() const {
  if (const Canvas* c = rootCanvasHere()) {
    if (c->renderMode != Canvas::RenderMode::WorldSpace) return c->size();
    return sizeDelta;
  }
  Vec2 p = parentSize();
  return {(anchorMax.x - anchorMin.x) * p.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * p.y + sizeDelta.y};
}

void RectTransform::setSize(Vec2 s) {
  Vec2 current = size();
  sizeDelta = sizeDelta + (s - current);
}

RectTransform::LocalRect RectTransform::rect() const {
  Vec2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::anchorReference(Vec2 ps, Vec2 pp) const {
  Vec2 lo{anchorMin.x * ps.x, anchorMin.y * ps.y};
  Vec2 hi{anchorMax.x * ps.x, anchorMax.y * ps.y};
  Vec2 ref{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
  return ref - Vec2{pp.x * ps.x, pp.y * ps.y};
}

void RectTransform::sync() const {
  // a root keeps its transform as it is: a canvas places itself from the
  // screen, an element outside any canvas is placed by its transform alone
  if (!parentRect()) return;
  Transform& t = transform();
  Vec2 ref = anchorReference(parentSize(), parentPivot());
  Vec3 lp = t.localPosition();
  if (!written_ && adoptTransform_) anchoredPosition_ = lp.xy() - ref;
  // someone moved the transform since we placed it: that is the new placement
  if (written_ && lp.xy() != writtenLocal_) anchoredPosition_ = lp.xy() - writtenReference_;
  Vec2 want = ref + anchoredPosition_;
  if (!written_ || want != lp.xy()) t.setLocalPosition({want.x, want.y, lp.z});
  writtenLocal_ = t.localPosition().xy();
  writtenReference_ = ref;
  written_ = true;
}

Vec2 RectTransform::anchoredPosition() const {
  if (!parentRect()) {
    if (rootCanvasHere()) return {};
    return transform().localPosition().xy() - anchorReference(parentSize(), parentPivot());
  }
  sync();
  return anchoredPosition_;
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  if (!parentRect()) {
    if (rootCanvasHere()) return;
    Vec2 want = anchorReference(parentSize(), parentPivot()) + p;
    transform().setLocalPosition({want.x, want.y, transform().localPosition().z});
    return;
  }
  if (!written_) sync();
  anchoredPosition_ = p;
  sync();
}

Affine2 RectTransform::localToScreen() const {
  if (const Canvas* c = rootCanvasHere()) return c->rootToScreen();
  sync();
  Affine2 parent;
  if (RectTransform* p = parentRect()) parent = p->localToScreen();
  const Transform& t = transform();
  Quat q = t.localRotation();
  Vec3 s = t.localScale();
  Affine2 local{t.localPosition().xy(), (q * Vec3::right()).xy() * s.x, (q * Vec3::up()).xy() * s.y};
  return parent * local;
}

Vec2 RectTransform::screenToLocal(Vec2 screenPoint) const { return localToScreen().inverse(screenPoint); }

bool RectTransform::containsScreenPoint(Vec2 screenPoint) const {
  Affine2 a = localToScreen();
  float det = a.axisX.x * a.axisY.y - a.axisY.x * a.axisX.y;
  if (std::fabs(det) < 1e-12f) return false;
  Vec2 p = a.inverse(screenPoint);
  LocalRect r = rect();
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

float RectTransform::screenScale() const {
  Affine2 a = localToScreen();
  return std::sqrt(a.axisX.magnitude() * a.axisY.magnitude());
}

ScreenRect RectTransform::screenRect() const {
  Affine2 a = localToScreen();
  LocalRect r = rect();
  float sx = a.axisX.magnitude(), sy = a.axisY.magnitude();
  ScreenRect out;
  out.width = r.width * sx;
  out.height = r.height * sy;
  out.pivot = pivot;
  out.x = a.origin.x - pivot.x * out.width;
  out.y = a.origin.y - pivot.y * out.height;
  out.scale = std::sqrt(sx * sy);
  float turn = std::atan2(a.axisX.y, a.axisX.x) * kRad2Deg;
  out.rotation = std::fabs(turn) < 1e-4f ? 0.0f : turn;
  return out;
}

}  // namespace rt
