#pragma once
// Tags are interned once from their text, so comparing two is comparing ids.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class Tag {
 public:
  /// The "Untagged" tag.
  constexpr Tag() = default;
  /// Interns the text (the same text always gives the same tag).
  static Tag of(std::string_view name);
  const std::string& name() const;
  /// True when the tag's text contains the given text.
  bool contains(std::string_view part) const { return name().find(part) != std::string::npos; }
  constexpr bool operator==(const Tag&) const = default;
  constexpr std::uint32_t id() const { return id_; }

 private:
  explicit constexpr Tag(std::uint32_t id) : id_(id) {}
  std::uint32_t id_ = 0;
};

}  // namespace rt
