#pragma once
// Surface properties of a collider: how much two touching surfaces grip and
// bounce. Two materials in contact combine by the stronger of their rules
// (maximum, then multiply, then minimum, then average).

#include <string>

#include "runtime/component_registry.h"

namespace rt {

enum class PhysicsMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
  std::string name;
  float friction = 0.6f;
  float bounciness = 0.0f;
  PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
  PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

  /// The value two touching surfaces use; the stronger combine rule wins.
  static float combine(float a, PhysicsMaterialCombine ruleA, float b, PhysicsMaterialCombine ruleB);
  bool operator==(const PhysicsMaterial&) const = default;
};

/// Reads a combine rule name: "average", "minimum", "multiply", "maximum".
bool parseMaterialCombine(std::string_view text, PhysicsMaterialCombine& out);

/// A material in a document: the name of one of the physics settings'
/// materials ("ball"), or inline { "friction": 0.2, "bounciness": 0.85,
/// "frictionCombine": "maximum", "bounceCombine": "minimum" }.
template <>
struct FieldCodec<PhysicsMaterial> {
  static std::string read(const Json& j, PhysicsMaterial& v, FieldContext& ctx);
};

}  // namespace rt
