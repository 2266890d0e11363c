#pragma once
// The channels behind each kind of tween.

#include <functional>
#include <vector>

#include "runtime/color_target.h"
#include "runtime/game_object.h"
#include "tween_impl.h"

namespace rt {

Quat slerp(Quat a, Quat b, float t);

inline constexpr unsigned kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAllAxes = 7;

/// A vector property of a transform: position, scale or Euler angles.
class TransformChannel final : public TweenChannel {
 public:
  enum class Property { Position, LocalPosition, Scale, Euler, LocalEuler };
  TransformChannel(Transform& target, Property property, Vec3 to, unsigned axes = kAllAxes);

  void begin() override;
  void apply(float e) override;
  bool forget(const void* key) override;
  bool actsOn(const GameObject& object) const override;
  bool setFrom(Vec3 v) override;
  bool setFrom(float v) override;
  bool setFrom(Quat q) override;

 private:
  Vec3 read() const;
  void write(Vec3 v);

  Transform* target_;
  Property property_;
  Vec3 from_, to_;
  unsigned axes_;
  bool fromSet_ = false;
};

/// A rotation along the shortest arc.
class RotationChannel final : public TweenChannel {
 public:
  RotationChannel(Transform& target, bool world, Quat to);

  void begin() override;
  void apply(float e) override;
  bool forget(const void* key) override;
  bool actsOn(const GameObject& object) const override;
  bool setFrom(Quat q) override;
  bool setFrom(Vec3 euler) override;

 private:
  Transform* target_;
  bool world_;
  Quat from_, to_;
  bool fromSet_ = false;
};

/// The colour, or only the alpha, of some colour targets.
class ColorChannel final : public TweenChannel {
 public:
  struct Target {
    ColorTarget* target;
    const void* key;          // the component it is, watched for destruction
    const GameObject* owner;  // the object it sits on
    Color from{}, to{};
  };
  ColorChannel(std::vector<Target> targets, bool alphaOnly, Color to);

  void begin() override;
  void apply(float e) override;
  bool forget(const void* key) override;
  bool actsOn(const GameObject& object) const override;
  bool setFrom(float alpha) override;
  bool setFrom(Color c) override;

 private:
  std::vector<Target> targets_;
  bool alphaOnly_;
  Color to_;
  bool fromSet_ = false;
};

/// A plain number handed to a setter.
class ValueChannel final : public TweenChannel {
 public:
  ValueChannel(double from, double to, std::function<void(double)> setter);

  void begin() override;
  void apply(float e) override;
  bool forget(const void*) override { return false; }
  bool actsOn(const GameObject&) const override { return false; }
  bool setFrom(float v) override;

 private:
  double from_, to_;
  std::function<void(double)> setter_;
};

}  // namespace rt
