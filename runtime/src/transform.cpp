#include "runtime/transform.h"

#include <algorithm>

#include "runtime/game_object.h"

namespace rt {

void Transform::setLocalPosition(Vec3 p) { localPosition_ = p; ++changes_; }
void Transform::setLocalRotation(Quat q) { localRotation_ = q.normalized(); ++changes_; }
void Transform::setLocalScale(Vec3 s) { localScale_ = s; ++changes_; }

Vec3 Transform::transformPoint(Vec3 local) const {
  Vec3 p = localRotation_ * Vec3::scale(local, localScale_) + localPosition_;
  return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  Vec3 unrotated = localRotation_.inverse() * (p - localPosition_);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
          safeDiv(unrotated.z, localScale_.z)};
}

Vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quat q) {
  setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

Vec3 Transform::lossyScale() const {
  return parent_ ? Vec3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::detachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // a transform cannot become its own ancestor
  if (parent && (parent == this || parent->isChildOf(*this))) return;
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  bool wasActive = owner_.activeInHierarchy();
  detachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    setPosition(worldPos);
    setRotation(worldRot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    setLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
  }
  ++changes_;
  owner_.hierarchyActiveChanged(wasActive);
}

Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->owner_.name() == part) { next = c; break; }
    }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* p = parent_; p; p = p->parent_) {
    if (p == &other) return true;
  }
  return false;
}

std::size_t Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

std::uint64_t Transform::changeStamp() const {
  return changes_ + (parent_ ? parent_->changeStamp() : 0);
}

}  // namespace rt
