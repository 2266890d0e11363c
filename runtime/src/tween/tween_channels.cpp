// What each kind of tween sets: transforms, colours, plain numbers.
#include <cmath>

#include "runtime/log.h"
#include "tween_channels.h"

namespace rt {

namespace {

// the ends land exactly; anything else (overshoot too) is a plain line
float mix(float a, float b, float e) { return e == 1 ? b : e == 0 ? a : a + (b - a) * e; }

Vec3 mix(Vec3 a, Vec3 b, float e) { return {mix(a.x, b.x, e), mix(a.y, b.y, e), mix(a.z, b.z, e)}; }

Color mix(Color a, Color b, float e) { return {mix(a.r, b.r, e), mix(a.g, b.g, e), mix(a.b, b.b, e), mix(a.a, b.a, e)}; }

}  // namespace

// Blends along the arc between two unit quaternions; the ends return the inputs untouched, so they
// carry no rounding.
Quat slerp(Quat a, Quat b, float t) {
  // out of 0..1 (overshooting eases) the arc carries on past its ends
  if (t == 0) return a;
  if (t == 1) return b;
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation. Flipping one when the dot product is
  // negative picks the shorter way round.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  // Below about 0.03 radians the sine used as a divisor gets close to 0, so a straight blend,
  // normalized back to unit length, stands in. It also keeps a dot rounded above 1 away from acos.
  if (dot > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(dot);
  float s = std::sin(theta);
  // For a right angle and t 0.5 both weights are about 0.707. At t 1.2 the first turns negative,
  // about -0.309, which carries the arc past its end.
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// ---------------------------------------------------------------- transform vectors

TransformChannel::TransformChannel(Transform& target, Property property, Vec3 to, unsigned axes)
    : target_(&target), property_(property), to_(to), axes_(axes) {}

Vec3 TransformChannel::read() const {
  switch (property_) {
    case Property::Position: return target_->position();
    case Property::LocalPosition: return target_->localPosition();
    case Property::Scale: return target_->localScale();
    case Property::Euler: return target_->eulerAngles();
    case Property::LocalEuler: return target_->localEulerAngles();
  }
  return {};
}

void TransformChannel::write(Vec3 v) {
  // The axes left out are read afresh at each write, so changes made to them by others during the
  // tween survive.
  if (axes_ != kAllAxes) {
    Vec3 current = read();
    if (!(axes_ & kAxisX)) v.x = current.x;
    if (!(axes_ & kAxisY)) v.y = current.y;
    if (!(axes_ & kAxisZ)) v.z = current.z;
  }
  switch (property_) {
    case Property::Position: target_->setPosition(v); break;
    case Property::LocalPosition: target_->setLocalPosition(v); break;
    case Property::Scale: target_->setLocalScale(v); break;
    case Property::Euler: target_->setEulerAngles(v); break;
    case Property::LocalEuler: target_->setLocalEulerAngles(v); break;
  }
}

// Runs once, when the node first starts, so an offset is added only once: from x 2 an offset of 1
// ends at 3, and later loops repeat that path.
void TransformChannel::begin() {
  if (!fromSet_) from_ = read();
  if (relative) to_ = from_ + to_;
}

void TransformChannel::apply(float e) { write(mix(from_, to_, e)); }

// Reads the object through the transform, so the notice has to arrive while the transform still
// exists. True makes the caller stop the node, and the pointer is not used again.
bool TransformChannel::forget(const void* key) { return key == &target_->gameObject(); }

bool TransformChannel::actsOn(const GameObject& object) const { return &target_->gameObject() == &object; }

bool TransformChannel::setFrom(Vec3 v) {
  from_ = v;
  fromSet_ = true;
  write(v);
  return true;
}

bool TransformChannel::setFrom(float v) {
  // one number: the moving axis, or a uniform scale
  Vec3 f = read();
  // Axes that are not set keep the value just read. A tween of all axes other than scale has no
  // single axis to take the number, so it is refused.
  if (property_ == Property::Scale && axes_ == kAllAxes) {
    f = {v, v, v};
  } else if (axes_ == kAxisX) {
    f.x = v;
  } else if (axes_ == kAxisY) {
    f.y = v;
  } else if (axes_ == kAxisZ) {
    f.z = v;
  } else {
    return false;
  }
  return setFrom(f);
}

bool TransformChannel::setFrom(Quat q) {
  if (property_ != Property::Euler && property_ != Property::LocalEuler) return false;
  return setFrom(q.eulerAngles());
}

// ---------------------------------------------------------------- rotations

RotationChannel::RotationChannel(Transform& target, bool world, Quat to) : target_(&target), world_(world), to_(to) {}

void RotationChannel::begin() {
  if (!fromSet_) from_ = world_ ? target_->rotation() : target_->localRotation();
  // The offset is multiplied on the right of the start rotation; the order matters, as quaternion
  // products do not commute.
  if (relative) to_ = from_ * to_;
}

void RotationChannel::apply(float e) {
  Quat q = slerp(from_, to_, e);
  if (world_) {
    target_->setRotation(q);
  } else {
    target_->setLocalRotation(q);
  }
}

bool RotationChannel::forget(const void* key) { return key == &target_->gameObject(); }

bool RotationChannel::actsOn(const GameObject& object) const { return &target_->gameObject() == &object; }

bool RotationChannel::setFrom(Quat q) {
  from_ = q;
  fromSet_ = true;
  // Progress 0 returns the start as it is without using the end, so this works before begin() has
  // settled a relative end.
  apply(0);
  return true;
}

bool RotationChannel::setFrom(Vec3 euler) { return setFrom(Quat::euler(euler)); }

// ---------------------------------------------------------------- colours

ColorChannel::ColorChannel(std::vector<Target> targets, bool alphaOnly, Color to)
    : targets_(std::move(targets)), alphaOnly_(alphaOnly), to_(to) {}

void ColorChannel::begin() {
  for (Target& t : targets_) {
    if (!fromSet_) t.from = t.target->color();
    // Each target gets its own ends and the shared value is left alone: a relative fade of 0.3
    // takes alphas 0.2 and 0.6 to 0.5 and 0.9. For a fade only the alpha of the pair is read.
    t.to = alphaOnly_ ? Color{0, 0, 0, relative ? t.from.a + to_.a : to_.a}
                      : (relative ? Color{t.from.r + to_.r, t.from.g + to_.g, t.from.b + to_.b, t.from.a + to_.a}
                                  : to_);
  }
}

void ColorChannel::apply(float e) {
  for (Target& t : targets_) {
    if (alphaOnly_) {
      // only the alpha travels: a tint set meanwhile stays
      t.target->setAlpha(mix(t.from.a, t.to.a, e));
    } else {
      t.target->setColor(mix(t.from, t.to, e));
    }
  }
}

// Drops just the targets that are going away; the tween goes on while some are left. A list that
// was empty from the start does not count as used up, so its tween still runs out its time.
bool ColorChannel::forget(const void* key) {
  auto before = targets_.size();
  std::erase_if(targets_, [key](const Target& t) { return t.key == key || t.owner == key; });
  return before > 0 && targets_.empty();
}

bool ColorChannel::actsOn(const GameObject& object) const {
  for (const Target& t : targets_) {
    if (t.owner == &object) return true;
  }
  return false;
}

bool ColorChannel::setFrom(float alpha) {
  fromSet_ = true;
  for (Target& t : targets_) {
    // Takes the current colour first, so only the alpha changes, even on a tween of the full
    // colour.
    t.from = t.target->color();
    t.from.a = alpha;
    t.target->setColor(t.from);
  }
  return true;
}

bool ColorChannel::setFrom(Color c) {
  if (alphaOnly_) return setFrom(c.a);
  fromSet_ = true;
  for (Target& t : targets_) {
    t.from = c;
    t.target->setColor(c);
  }
  return true;
}

// ---------------------------------------------------------------- numbers

ValueChannel::ValueChannel(double from, double to, std::function<void(double)> setter)
    : from_(from), to_(to), setter_(std::move(setter)) {}

void ValueChannel::begin() {
  if (relative) to_ = from_ + to_;
}

void ValueChannel::apply(float e) {
  if (!setter_) return;
  // Works in double, and the setter gets the exact end values rather than rounded ones.
  double v = e == 1 ? to_ : e == 0 ? from_ : from_ + (to_ - from_) * static_cast<double>(e);
  setter_(v);
}

// Only stores the number; the setter is first called when the tween runs.
bool ValueChannel::setFrom(float v) {
  from_ = v;
  return true;
}

}  // namespace rt
